// qeBackStagePage: what the backstage's Info, Open, Save As and Share
// Package pages have in common.
//
// Each page is a dialog built as a child of the backstage window. Its
// template carries a hidden title control; the page paints the title itself
// at (30, 20) on a ground that lies under every control (a kit window of the
// picture kind), places its controls at fixed positions whenever its size
// changes, and closes the backstage by sending a close to its parent window,
// which the backstage takes as "close once this message is handled".
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/ui/dialog.h"

namespace qeLibrary {

class qePCBView;

// What the pages with a document list ask of the main frame.
class qeDocumentPageHost {
 public:
  virtual ~qeDocumentPageHost() = default;
  // The open design views, in the order of their documents.
  virtual std::vector<qePCBView*> DesignViews() const = 0;
  virtual qePCBView* ActiveDesignView() const = 0;
  // Makes the view the active one and refreshes every pane.
  virtual void ActivateDesignView(qePCBView* view) = 0;
};

class qeBackStagePage : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTitleX = 30, kTitleY = 20, kTitleFontHeight = 34;
  // The ground and the theme's text colour the page paints with (0x00RRGGBB).
  static constexpr uint32_t kGroundColour = 0xFFFFFF, kTextColour = 0x262626;

  qeBackStagePage(plat::ui::DialogTemplate tmpl, std::string title, plat::ui::Widget* owner);
  ~qeBackStagePage() override;

  const std::string& Title() const { return m_title; }
  // The painted ground under the controls (null before the window exists).
  plat::ui::Widget* Canvas() const;
  // The last picture the ground presented.
  const plat::ui::Bitmap& Picture() const;
  // Paints the whole page into `picture` (sized by the caller): the ground,
  // the title and what the page adds. The ground's paint and a request to
  // print the client area both come here.
  void PaintPage(plat::ui::Bitmap& picture);
  // The engine that writes the painted texts (DejaVu Sans unless set;
  // tests set the fixed-metrics engine for exact pixels).
  void SetTextEngine(std::unique_ptr<plat::TextEngine> engine);
  // Where the last paint put the title (page coordinates).
  plat::WindowRect TitleRect() const { return m_titleRect; }

  void OnSize(int32_t cx, int32_t cy) override;
  void OnWindowDestroyed() override;

  // The font the title is painted in; none: the ground's default font (the
  // template's).
  const std::optional<plat::ui::Font>& TitleFont() const { return m_titleFont; }

 protected:
  void BuildItems(plat::ui::Widget& window) override;
  // Places the controls for the client size; called once the controls exist.
  virtual void LayoutPage(int32_t cx, int32_t cy) = 0;
  // What the page paints above its ground besides the title.
  virtual void PaintExtras(plat::ui::Bitmap& picture, plat::TextEngine& engine) {
    (void)picture;
    (void)engine;
  }
  // The fonts are made when the page is initialised and dropped with its
  // window.
  virtual void DropFonts() {}
  void SetTitleFont(std::optional<plat::ui::Font> font) { m_titleFont = std::move(font); }
  // A template rectangle from its place and size.
  static plat::WindowRect At(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }
  // Sends the close to the backstage window (the page's parent).
  void CloseBackstage();
  // Moves control `id` to (x, y) with the size; nothing when it is missing.
  void Place(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  void ShowItem(int32_t id, bool on);
  void EnableItem(int32_t id, bool on);
  void Repaint();
  // Places the controls again for the present size.
  void Relayout();
  // Writes one line with the top of its box at (x, top) in `font`, clipped
  // to the page.
  void WriteText(plat::ui::Bitmap& picture, plat::TextEngine& engine, int32_t x, int32_t top,
                 const std::string& text, const plat::ui::Font& font, uint32_t rgb);

 private:
  class Ground;
  std::string m_title;
  std::optional<plat::ui::Font> m_titleFont;
  Ground* m_canvas = nullptr;
  std::unique_ptr<plat::TextEngine> m_engine;
  plat::WindowRect m_titleRect;
};

// The document list of the pages that pick the active design: the open
// design views under their names (as the Print page lists them), the active
// one selected. Answers the listed views in list order.
std::vector<qePCBView*> qeFillDocumentList(plat::ui::ComboBox& list, const std::vector<qePCBView*>& views,
                                           const qePCBView* active);

// The view chosen in the document list becomes the active one, when it is
// not already.
void qeActivateListedView(const plat::ui::ComboBox& list, const std::vector<qePCBView*>& listed,
                          qeDocumentPageHost& host);

// The target of a symbolic link read whole, however long (empty when it is
// no link or cannot be read): the running program's path is the target of
// /proc/self/exe.
std::string qeReadLinkWhole(const std::string& link);

}  // namespace qeLibrary
