// The "General" page of the "Create Share Package" dialog: the package's
// file, the mouse and key presets per document kind, compression, the
// password and property hiding.
//
// The page keeps the typed password and its confirmation only while the
// dialog needs them: both are overwritten after a build, on Reset and when
// the page's window goes.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "ui/qeSharePackageSetupDlg.h"

namespace qeLibrary {

class qeSharePackageGeneralDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 270;
  static constexpr int32_t kShareFileLabelId = 1207, kNameLabelId = 1850, kNameId = 1117, kTypeLabelId = 1851,
                           kTypeId = 1852, kBrowseId = 1118, kHotkeysLabelId = 1432, kSchLabelId = 1528,
                           kPcbLabelId = 1527, kGbrLabelId = 1529, kSchListId = 1441, kPcbListId = 1440,
                           kGbrListId = 1442, kCompressId = 1209, kDisablePrintId = 1526, kEncryptId = 1295,
                           kEncryptPropsId = 1436, kHiddenPropsId = 1763, kUserSettingId = 1764, kGridId = 1765,
                           kPasswordCheckId = 1433, kPasswordId = 1111, kConfirmLabelId = 1110, kConfirmId = 1112,
                           kClearTextId = 1129;
  // The property grid's rows, top to bottom.
  enum GridRow { ROW_REFDES, ROW_PART, ROW_SYMBOL, ROW_GEOMETRY, ROW_ATTRIBUTES, ROW_COUNT };

  explicit qeSharePackageGeneralDlg(qeSharePackageSetupDlg& owner);
  ~qeSharePackageGeneralDlg() override;

  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  // A page has no OK or Cancel of its own.
  void OnOK() override {}
  void OnCancel() override {}
  void OnWindowDestroyed() override;

  // Back to the defaults of a new showing (see the .cpp).
  void Reset();
  void OnBrowse();
  // Shows the password and hiding controls by "Encrypt" and sizes the
  // owning dialog to match.
  void UpdateEncryptState();
  // The seven property-hiding bytes, in qeSharePackageGeneral's order.
  void GetHidingOptions(uint8_t hiding[qeSharePackageGeneral::HIDE_COUNT]) const;
  void SetPackageName(const std::string& path);
  const std::string& GetPackageName() const { return m_packagePath; }
  // "Compressed(zipped) File".
  void SetCompressed(bool on) { SetChecked(kCompressId, on); }
  void SetDesignPath(const std::string& path) { m_designPath = path; }
  const std::string& GetDesignPath() const { return m_designPath; }
  // Selects the entry of `preset` in the list of `kind` ("Current" when the
  // list has no such entry).
  void SelectPreset(int kind, int32_t preset);
  // The preset number of the list's chosen entry.
  int32_t GetPreset(int kind) const;
  // Overwrites the password, the confirmation and both edits.
  void WipePasswords();
  // What the builder reads.
  qeSharePackageGeneral State() const;

  plat::ui::Grid* PropertyGrid() const { return ItemAs<plat::ui::Grid>(kGridId); }
  // The grid's row id of `row`.
  int32_t GridRowId(GridRow row) const { return m_rows[row]; }
  const std::string& TypedPassword() const { return m_password; }
  const std::string& TypedConfirmation() const { return m_confirmation; }

  // The preset numbers of each list's entries, in list order; `names` gets
  // the entries' texts.
  static const std::vector<int32_t>& PresetNumbers(int kind);

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  static plat::ui::DialogTemplate MakeTemplate(const plat::ui::Font* font);
  void Layout();
  void FillPresetLists();
  void OnPresetChanged(int kind);
  void OnPasswordCheck();
  void OnClearText();
  void OnEncryptProperties();
  void OnTypeChanged();
  void OnGridCellChanged(int32_t row, int32_t col);
  std::string DefaultPackageName() const;
  bool Checked(int32_t id) const;
  void SetChecked(int32_t id, bool on);
  void ShowItem(int32_t id, bool on);

  qeSharePackageSetupDlg& m_owner;
  std::string m_packagePath;
  std::string m_designPath;
  std::string m_password;
  std::string m_confirmation;
  int32_t m_rows[ROW_COUNT] = {};
  bool m_spreading = false;
};

}  // namespace qeLibrary
