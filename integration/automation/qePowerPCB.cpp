/*
 * Drives PADS Layout through the application object in m_app, asking it for the current document
 * each time one is needed. Steps done by macro go through RunMacro, which writes the text into a
 * folder checked to be private, has PADS Layout run it and deletes the file. That folder hangs off
 * a work base named by a process-wide source, which must be set before macros can run.
 * SetDisplayItems has the strictest order: save two preferences, force them, change visibility
 * inside a batch, close the batch, then restore the preferences.
 */
#include "integration/automation/qePowerPCB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "geometry/qeUnits.h"
#include "integration/automation/qeVbsText.h"
#include "platform/files.h"

namespace qeLibrary {

namespace {

// Application.
constexpr int32_t kAppDocument = 10003;
constexpr int32_t kAppDocumentPath = 10005;
constexpr int32_t kAppVisible = 10006;
constexpr int32_t kAppVersion = 10010;
constexpr int32_t kAppNewDocument = 10500;
constexpr int32_t kAppQuit = 10501;
constexpr int32_t kAppRunMacro = 10502;
constexpr int32_t kAppBeginChanges = 10507;
constexpr int32_t kAppEndChanges = 10508;
// Document.
constexpr int32_t kDocApplication = 11001;
constexpr int32_t kDocView = 11005;
constexpr int32_t kDocUnit = 11007;
constexpr int32_t kDocPreference = 11014;
constexpr int32_t kDocLayers = 11038;
constexpr int32_t kDocSave = 11503;
constexpr int32_t kDocSaveAs = 11504;
constexpr int32_t kDocImportAscii = 11505;
constexpr int32_t kDocExportAscii = 11512;
constexpr int32_t kDocClassVisible = 11524;
constexpr int32_t kDocActiveLayer = 11528;
// View.
constexpr int32_t kViewRefresh = 12500;
constexpr int32_t kViewExtent = 12504;
// Layer collection and layer.
constexpr int32_t kLayersCount = 13003;
constexpr int32_t kItem = 0;  // collection item; a layer's name
constexpr int32_t kLayerNumber = 51004;
constexpr int32_t kLayerKind = 51007;
constexpr int32_t kLayerShown = 51008;

constexpr int32_t kNoLayer = 500;  // above every PADS layer number

// Guards the function object held in WorkBaseSource, which is both replaced and copied under it.
std::mutex g_sourceLock;
std::function<std::string()>& WorkBaseSource() {
  // A function-local static is built on first use, so the source can be set even while other
  // globals are still being initialised.
  static std::function<std::string()> source;
  return source;
}

void LogWarning(const std::string& text) {
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_COMMON_INFORMATION_S", text.c_str());
}

// A real folder (not a link) that only this user can reach.
bool IsOwnPrivateFolder(const std::string& path) {
  struct stat info {};
  // lstat describes a link itself rather than its target, so a link fails the S_ISDIR test below.
  if (::lstat(path.c_str(), &info) != 0) return false;
  // The mask 077 covers all group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050
  // and is refused.
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// `path` as an own private folder, made with mode 0700 when missing.
bool EnsurePrivateFolder(const std::string& path) {
  // An existing folder is not an error, but it must pass the same check as a new one.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsOwnPrivateFolder(path);
}

// A macro file name is a plain name inside the macro folder.
bool IsPlainFileName(const std::string& name) {
  // Both separators are refused, so "a/b.mcr" and "a\b.mcr" fail. A NUL is refused because c_str()
  // users would see the name end there.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

bool qePowerPCB::WriteToolFile(const std::string& path, const std::string& text) {
  ::unlink(path.c_str());
  // With O_EXCL the open fails if a file or link has appeared at the path since the unlink,
  // instead of writing into it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string bytes;
  bytes.reserve(text.size() + 8);
  for (char c : text) {
    // "a\nb" becomes "a\r\nb". Callers pass bare LF line ends; a CR already present is copied as
    // it stands, so CR LF would grow to CR CR LF.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  size_t done = 0;
  bool ok = true;
  // write may take only part of the bytes, so done advances by what was accepted. An interrupted
  // call is repeated; any other error, or a write of zero bytes, ends the loop as a failure.
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // close stands first in the expression so that it runs even after a failed write; its own
  // failure also counts, as some write errors are reported only then.
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

namespace {

// Removes the macro file however the run ends.
struct RemoveOnExit {
  std::string path;
  ~RemoveOnExit() { ::unlink(path.c_str()); }
};

// The leading decimal number of a version text ("9.5", "10.0 Update 2");
// 0 when it has none.
double VersionNumber(const std::string& text) {
  // from_chars does not skip blanks itself. It also ignores the locale, so the decimal point is a
  // dot everywhere, and it stops at the first character that does not fit: "10.0 Update 2" gives
  // 10.0.
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  double value = 0.0;
  const char* first = text.data() + start;
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0.0;
}

// The prefix the label carries before the layer's name: kind 0 with the name "Top" gives "(H)
// Top". Null for another kind means no label can be formed, and SetDisplayItems then leaves the
// active layer alone.
const char* LayerLabelFormat(int32_t kind) {
  switch (kind) {
    case 0: return "(H) ";
    case 1: return "(V) ";
    case 2: return "(A) ";
    case 3: return "(/) ";
    case 4: return "(\\) ";
    default: return nullptr;
  }
}

}  // namespace

qePowerPCB::qePowerPCB() = default;

qePowerPCB::~qePowerPCB() { m_app.ReleaseDispatch(); }

void qePowerPCB::SetWorkBaseSource(std::function<std::string()> source) {
  std::lock_guard<std::mutex> hold(g_sourceLock);
  WorkBaseSource() = std::move(source);
}

std::string qePowerPCB::WorkBase() {
  std::function<std::string()> source;
  {
    std::lock_guard<std::mutex> hold(g_sourceLock);
    // Copied under the lock but called after it is released, so a slow source blocks nobody and
    // one that calls SetWorkBaseSource does not deadlock.
    source = WorkBaseSource();
  }
  return source ? source() : std::string();
}

std::string qePowerPCB::PrivateWorkBase() {
  // Trailing slashes are stripped next, "/work//" to "/work", while a lone "/" stays. This matters
  // for the check that follows: with a trailing slash lstat would follow a link.
  std::string base = WorkBase();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // Macros and scripts are run by another program: they go only where no
  // other user can plant or swap a file.
  if (base.empty() || !IsOwnPrivateFolder(base)) return std::string();
  plat::SetHidden(base);
  return base;
}

std::string qePowerPCB::MacroFolder() {
  const std::string base = PrivateWorkBase();
  if (base.empty()) return std::string();
  const std::string import = base + "/import";
  const std::string macro = import + "/macro";
  // The parent comes first, since mkdir makes one level only, and each level must be private by
  // itself.
  if (!EnsurePrivateFolder(import) || !EnsurePrivateFolder(macro)) return std::string();
  return macro;
}

bool qePowerPCB::ActiveLayerMacro(const std::string& label, std::string* macro) {
  std::string quoted;
  // Only the text between the quotes comes from here; the next line adds the quotes. On failure
  // *macro is left untouched.
  if (!qeVbsLiteral(label, &quoted)) return false;
  *macro = "MainFrame.StandardToolbarCurrentLayer = \"" + quoted + "\"";
  return true;
}

int qePowerPCB::UnitOfPadsCode(int32_t padsCode, int designUnit) {
  switch (padsCode) {
    case 1: return QE_UNIT_BASIC;
    case 2: return QE_UNIT_MIL;
    case 3: return QE_UNIT_INCH;
    case 4: return QE_UNIT_MM;
    // Returning the design's own unit means ZoomToRect then asks for the factor between a unit and
    // itself.
    default: return designUnit;
  }
}

bool qePowerPCB::CreateApp() { return CreateApp(true); }

bool qePowerPCB::GetActiveApp() {
  return RunningInto(kProgId, m_app);
}

bool qePowerPCB::AttachApp(plat::AutoObject* application) {
  if (application == nullptr) return false;
  m_app.AttachDispatch(application);
  m_attached = true;
  return true;
}

bool qePowerPCB::OpenDesign(const char* path) {
  // BindFileObject also sets or clears m_attached when it gets as far as binding, which is why the
  // flag is not touched here.
  plat::AutoObject* object = BindFileObject(kProgId, path);
  if (object == nullptr) return false;
  // This local owns the document's reference and gives it back on return; m_app holds its own
  // reference on the application.
  const qeDispatchDriver document(object);
  m_app = document.GetObject(kDocApplication);
  return true;
}

plat::AutoObject* qePowerPCB::DetachApp() { return m_app.DetachDispatch(); }

void qePowerPCB::SaveDocument() { m_app.GetObject(kAppDocument).CallMethod(kDocSave); }

void qePowerPCB::SaveDocumentAs(const qeString& path) {
  m_app.GetObject(kAppDocument).CallMethod(kDocSaveAs, {plat::AutoValue(std::string(path))});
}

void qePowerPCB::QuitApp() {
  m_app.CallMethod(kAppQuit);
  // Reached only when the quit call returns; if it raises, the wrapper still counts as attached.
  m_attached = false;
}

qeString qePowerPCB::GetDocumentPath() { return qeString(m_app.GetText(kAppDocumentPath).c_str()); }

bool qePowerPCB::CreateApp(bool visible) {
  return StartInto(kProgId, m_app, kAppVisible, visible);
}

bool qePowerPCB::RunMacro(const qeString& text, const qeString& fileName, const qeString& macroName) {
  if (!m_attached) return false;
  const std::string name(fileName);
  // Checked before the name is joined to the folder, so the file cannot land outside it.
  if (!IsPlainFileName(name)) {
    LogWarning("PADS Layout macro not run: \"" + name + "\" is not a plain file name");
    return false;
  }
  const std::string folder = MacroFolder();
  if (folder.empty()) {
    LogWarning("PADS Layout macro not run: no private work folder for " + name);
    return false;
  }
  const std::string path = folder + "/" + name;
  if (!WriteToolFile(path, std::string(text))) {
    LogWarning("PADS Layout macro not run: " + path + " could not be written");
    return false;
  }
  // Created only after a successful write, and it lives until the call below has returned or
  // raised, so PADS Layout can read the file for the whole run.
  RemoveOnExit remove{path};
  m_app.CallMethod(kAppRunMacro, {plat::AutoValue(path), plat::AutoValue(std::string(macroName))});
  return true;
}

bool qePowerPCB::RaiseMaxLayers() {
  return RunMacro(
      "Application.ExecuteCommand(\"Layer Setup\")\n"
      "LayersSetupDlg.MaxLayers.Click()\n"
      "IncreaseMaximumLayerNumberDlg.Ok.Click()\n"
      "LayersSetupDlg.Ok.Click()\n",
      "pads_maxlayer.mcr", "qe_maxlayer");
}

void qePowerPCB::ExportAscii(const qeFile& file) {
  if (!m_attached) return;
  m_app.SetProperty(kAppVisible, true);
  m_app.CallMethod(kAppBeginChanges);
  m_app.GetObject(kAppDocument)
      .CallMethod(kDocExportAscii, {plat::AutoValue(std::string(file.GetPath())), plat::AutoValue(int32_t{-1}),
                                    plat::AutoValue(int32_t{0}), plat::AutoValue(int32_t{-1})});
  m_app.CallMethod(kAppEndChanges);
}

void qePowerPCB::ImportAscii(const qeFile& file, bool raiseLayers) {
  if (!m_attached) return;
  // The new document is kept in its own driver, so the import goes to it rather than to whatever
  // is active by then.
  const qeDispatchDriver document = qeDriverFromValue(m_app.CallMethod(kAppNewDocument, {plat::AutoValue("")}));
  // Comes after the new document exists and before the import that needs the layers. Its result is
  // not used: the import goes ahead even when the macro could not be run.
  if (raiseLayers) RaiseMaxLayers();
  document.CallMethod(kDocImportAscii, {plat::AutoValue(std::string(file.GetPath()))});
}

void qePowerPCB::ZoomToRect(const qeRect& rect, int unit) {
  if (!m_attached) return;
  const qeDispatchDriver document = m_app.GetObject(kAppDocument);
  const qeDispatchDriver view = document.GetObject(kDocView);
  const int32_t padsUnit = document.GetInt(kDocUnit);
  // Converts from the design's unit to the one the document is set to; document code 4, for
  // example, selects QE_UNIT_MM.
  const double f = qeGetUnitFactor(unit, UnitOfPadsCode(padsUnit, unit));
  // Top left, then bottom right, y growing upwards.
  view.CallMethod(kViewExtent, {plat::AutoValue(rect.GetMinX() * f), plat::AutoValue(rect.GetMaxY() * f),
                                plat::AutoValue(rect.GetMaxX() * f), plat::AutoValue(rect.GetMinY() * f)});
  view.CallMethod(kViewRefresh);
}

void qePowerPCB::SetDisplayItems(const qeContainerVector<qePadsDisplayItem>* items) {
  if (!m_attached || items == nullptr) return;
  // A version text without a leading number reads as 0, so it counts as too old and nothing is
  // changed.
  const double version = VersionNumber(m_app.GetText(kAppVersion));
  if (version < 9.0) return;

  const qeDispatchDriver document = m_app.GetObject(kAppDocument);
  // Both old values are read before the try block: if a read fails, nothing has been changed yet
  // and there is nothing to restore.
  const plat::AutoValue drc = document.GetProperty(kDocPreference, {plat::AutoValue("DRC")});
  const plat::AutoValue nudge = document.GetProperty(kDocPreference, {plat::AutoValue("Nudge")});
  bool batch = false;
  std::exception_ptr failure;
  try {
    document.SetProperty(kDocPreference, int32_t{1}, {plat::AutoValue("DRC")});
    document.SetProperty(kDocPreference, int32_t{1}, {plat::AutoValue("Nudge")});
    m_app.CallMethod(kAppBeginChanges);
    // Set only once the batch is really open, so the handler below does not close one that never
    // began.
    batch = true;

    const int32_t count = items->GetCount();
    // Starts above every real number, so the first visible layer replaces it. With layer 5
    // visible, 2 hidden and 3 visible the result is 3; with none visible it stays kNoLayer.
    int32_t lowest = kNoLayer;
    for (int32_t i = 0; i < count; ++i) {
      const qePadsDisplayItem& item = items->GetAt(i);
      if (item.group == 1 && item.visible && item.index < lowest) lowest = item.index;
    }
    for (int32_t i = 0; i < count; ++i) {
      const qePadsDisplayItem& item = items->GetAt(i);
      if (item.group == 0) document.CallMethod(kDocClassVisible, {plat::AutoValue(item.index), plat::AutoValue(item.visible)});
    }

    std::string label;
    const qeDispatchDriver layers = document.GetObject(kDocLayers);
    if (!layers.IsEmpty()) {
      // The collection counts from 1, and its size is asked for again on each pass.
      for (int32_t n = 1; n <= layers.GetInt(kLayersCount); ++n) {
        const qeDispatchDriver layer = layers.GetObject(kItem, {plat::AutoValue(n)});
        if (layer.IsEmpty()) continue;
        const int32_t number = layer.GetInt(kLayerNumber);
        // The label needs the kind and name that PADS Layout holds, so it is built when the walk
        // meets the matching number. If no layer matches, it stays empty.
        if (number == lowest) {
          const char* prefix = LayerLabelFormat(layer.GetInt(kLayerKind));
          if (prefix != nullptr) label = prefix + layer.GetText(kItem);
        }
        for (int32_t i = 0; i < count; ++i) {
          const qePadsDisplayItem& item = items->GetAt(i);
          // The first entry for a number wins and later duplicates are ignored; a layer without an
          // entry keeps its visibility.
          if (item.group == 1 && item.index == number) {
            layer.SetProperty(kLayerShown, item.visible);
            break;
          }
        }
      }
    }

    // An empty label blocks both ways of setting the active layer, including the one that needs
    // only the number.
    if (!label.empty() && lowest != kNoLayer) {
      // From 10.0 on the layer is set by number; an earlier version such as 9.5 gets a macro that
      // picks it by label in the toolbar.
      if (version >= 10.0) {
        document.SetProperty(kDocActiveLayer, lowest);
      } else {
        std::string macro;
        if (ActiveLayerMacro(label, &macro))
          RunMacro(macro.c_str(), "pads_ChangeActivelayer.mcr", "qe_ChangeActivelayer");
        else
          LogWarning("PADS Layout active layer not set: the layer name holds a line break or a NUL");
      }
    }
    // Cleared before the closing call, so that if this call raises, the handler does not close the
    // batch a second time.
    batch = false;
    m_app.CallMethod(kAppEndChanges);
  } catch (const plat::AutomationException&) {
    // Held instead of rethrown at once, so the preferences below are restored first. A further
    // error while closing the batch is dropped in favour of this one.
    failure = std::current_exception();
    // Close the batch so PADS Layout is left as usable as it was.
    try {
      if (batch) m_app.CallMethod(kAppEndChanges);
    } catch (const plat::AutomationException&) {
    }
  }
  // PADS Layout must not be left with DRC and Nudge forced on: both are put
  // back whatever failed, and the caller then sees the first error.
  for (const auto* saved : {&drc, &nudge}) {
    // Each preference has its own try, so a failure to restore DRC does not keep Nudge from being
    // restored.
    try {
      document.SetProperty(kDocPreference, *saved, {plat::AutoValue(saved == &drc ? "DRC" : "Nudge")});
    } catch (const plat::AutomationException&) {
      // Recorded only when nothing failed earlier, so a restore error cannot hide the original
      // one.
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qeLibrary
