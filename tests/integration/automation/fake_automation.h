// In-process fake automation servers on a fake host, for the wrappers'
// tests. Every object counts its references and every call is written to
// one transcript ("app.get 2()", "gui.call 27(text:\"run ...\")"), so a
// test compares what a wrapper asked against a golden list and checks that
// it left no reference behind or released one too many.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation.h"

namespace qeTest {

namespace plat = qeLibrary::plat;

class FakeHost;

// A scripted automation object: Invoke answers from the handlers and properties a test installs.
// Reference counting is bookkeeping only, since the host owns the object, so reaching zero
// destroys nothing and a wrong count can still be read afterwards.
class FakeObject : public plat::AutoObject {
 public:
  using Handler = std::function<plat::AutoValue(const std::vector<plat::AutoValue>& args)>;

  FakeObject(FakeHost* host, std::string name) : host_(host), name_(std::move(name)) {}
  ~FakeObject() override = default;

  uint32_t AddRef() override { return static_cast<uint32_t>(++refs_); }
  uint32_t Release() override {
    // The count still drops after being noted, so one release too many leaves refs_ at 0 and
    // overReleases_ at 1. A later AddRef brings refs_ back to 1, but overReleases_ keeps the
    // evidence.
    if (refs_ <= 1) ++overReleases_;  // the host's own reference is never given away
    return static_cast<uint32_t>(--refs_);
  }
  plat::AutoResult QueryInterface(const plat::InterfaceId& iid, plat::AutoObject** out) override {
    *out = nullptr;
    // A set error wins over every interface id, the basic ones included; the caller gets null and
    // no reference is taken.
    if (queryError_ != 0) return queryError_;
    if (iid != plat::kIidUnknown && iid != plat::kIidDispatch && iid != interface_) return plat::kAutoNoInterface;
    // The reference belongs to the caller, who must release it, or the object turns up in
    // ReferenceFaults.
    AddRef();
    *out = this;
    return plat::kAutoOk;
  }
  plat::AutoResult Invoke(int32_t id, plat::CallKind kind, const std::vector<plat::AutoValue>& args,
                          plat::AutoValue* result, std::string* error) override;

  // A property: get answers the value, put stores the last argument.
  FakeObject& Prop(int32_t id, plat::AutoValue value) {
    props_[id] = std::move(value);
    return *this;
  }
  // An object property, sharing `object` (null: a null object).
  // Held without a reference, so a graph of fakes counts only the wrapper's.
  FakeObject& PropObject(int32_t id, FakeObject* object) {
    // A null entry still counts as present, so a get succeeds with a null object instead of
    // failing as an unknown member.
    objectProps_[id] = object;
    return *this;
  }
  FakeObject& On(int32_t id, plat::CallKind kind, Handler handler) {
    // The key pairs id with kind, so one id can have separate get and put handlers. Installing a
    // second handler for the same pair replaces the first.
    handlers_[{id, kind}] = std::move(handler);
    return *this;
  }
  FakeObject& Method(int32_t id, plat::AutoValue result = {}) {
    return On(id, plat::CallKind::Method, [result](const std::vector<plat::AutoValue>&) { return result; });
  }
  FakeObject& MethodObject(int32_t id, FakeObject* object) {
    return On(id, plat::CallKind::Method,
              [object](const std::vector<plat::AutoValue>&) { return plat::AutoValue::ShareObject(object); });
  }
  void SetInterface(std::string iid) { interface_ = std::move(iid); }
  void SetQueryError(plat::AutoResult code) { queryError_ = code; }

  // Reads what Prop or an unhandled put stored, without writing to the transcript. Object
  // properties and handlers are not consulted, and an unknown id yields a shared empty value so
  // that the returned reference stays valid.
  const plat::AutoValue& Get(int32_t id) const {
    static const plat::AutoValue none;
    auto it = props_.find(id);
    return it == props_.end() ? none : it->second;
  }
  const std::string& name() const { return name_; }
  int refs() const { return refs_; }
  int overReleases() const { return overReleases_; }

 private:
  FakeHost* host_;
  std::string name_;
  int refs_ = 1;  // the host's own
  int overReleases_ = 0;
  plat::AutoResult queryError_ = 0;
  std::string interface_;
  std::map<int32_t, plat::AutoValue> props_;
  std::map<int32_t, FakeObject*> objectProps_;
  std::map<std::pair<int32_t, plat::CallKind>, Handler> handlers_;
};

struct FakeRunning {
  std::string displayName;
  FakeObject* object = nullptr;
  plat::AutoResult bindContextError = 0;
  plat::AutoResult getObjectError = 0;
};

// Stands in for the system's automation services and owns every fake object. Tests fill its tables
// first; the overrides then hand out objects with one added reference each, and the objects report
// their calls back through Record. The raw pointers it gives out are good only while the host
// lives.
class FakeHost : public plat::AutomationHost {
 public:
  // Keeps a helper (a fake server's graph) alive as long as the host.
  template <class T, class... Args>
  T* Own(Args&&... args) {
    auto owned = std::make_shared<T>(std::forward<Args>(args)...);
    // The shared_ptr<void> remembers how to destroy a T, so helpers of unrelated types can share
    // one list.
    extras_.push_back(owned);
    return owned.get();
  }

  FakeObject* Make(const std::string& name) {
    // Each object has its own allocation, so earlier pointers stay valid when the vector grows.
    objects_.push_back(std::make_unique<FakeObject>(this, name));
    return objects_.back().get();
  }

  // A ProgID and the server that starts for it (null result: the start fails).
  void Register(const std::string& progId, std::function<FakeObject*()> start, int32_t processId = 0) {
    classes_[progId] = {std::move(start), processId};
  }
  void SetActive(const std::string& progId, FakeObject* object) { active_[progId] = object; }
  void SetBound(const std::string& path, FakeObject* object) { bound_[path] = object; }
  void AddRunning(FakeRunning entry) { running_.push_back(std::move(entry)); }
  void FailTable(plat::AutoResult open, plat::AutoResult enumerate) {
    openError_ = open;
    enumError_ = enumerate;
  }
  // The k-th call from now (1 = the next) fails as a server exception.
  void FailCall(int k) { failAt_ = calls_ + k; }
  // The match sees the whole transcript line, and stays installed: every matching call fails until
  // another function, or an empty one, replaces it.
  void FailCallWhere(std::function<bool(const std::string& line)> match) { failWhere_ = std::move(match); }

  std::vector<std::string>& transcript() { return transcript_; }
  // The calls on the objects whose names start with `tag`.
  std::vector<std::string> TranscriptOf(const std::string& tag) const {
    std::vector<std::string> lines;
    for (const std::string& line : transcript_)
      if (line.rfind(tag, 0) == 0) lines.push_back(line);
    return lines;
  }
  // Objects holding more than the host's reference, or released too often.
  std::vector<std::string> ReferenceFaults() const {
    // Meaningful once the wrappers under test have let go of their objects; a reference still held
    // legitimately is reported too. One release too many gives two entries, "refs 0" and "released
    // too often".
    std::vector<std::string> faults;
    for (const auto& object : objects_) {
      if (object->refs() != 1) faults.push_back(object->name() + " refs " + std::to_string(object->refs()));
      if (object->overReleases() != 0) faults.push_back(object->name() + " released too often");
    }
    return faults;
  }
  int started() const { return started_; }
  std::vector<std::pair<int32_t, uint32_t>>& terminated() { return terminated_; }
  void SetExitCode(int32_t processId, uint32_t code) { exitCodes_[processId] = code; }

  // Calls are counted but not written to the transcript, so a benchmark
  // measures the caller rather than the fake's bookkeeping.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  // A planned failure needs the transcript line and Record, so it overrides quiet mode. Nothing
  // sets failAt_ back to 0 once the failure has fired, so calls go on being recorded after it.
  bool Quiet() const { return quiet_ && failAt_ == 0 && !failWhere_; }
  void CountQuietCall() { ++calls_; }
  int calls() const { return calls_; }

  // Called by the fakes for every call: records it and says whether it fails.
  bool Record(const std::string& line) {
    // Recorded before the failure is decided, so a failing call appears in the transcript as well.
    transcript_.push_back(line);
    ++calls_;
    // With calls_ at 5, FailCall(2) sets failAt_ to 7, and the second call from then fails. The
    // test is for equality, so the calls after it go through again.
    if (failAt_ != 0 && calls_ == failAt_) return true;
    return failWhere_ && failWhere_(line);
  }

  plat::AutoResult ClassFromProgId(const std::string& progId, plat::ClassId* cls) override {
    if (classes_.count(progId) == 0) return plat::kAutoUnknownName;
    *cls = progId;
    return plat::kAutoOk;
  }
  plat::AutoResult CreateLocalServer(const plat::ClassId& cls, const plat::InterfaceId&, plat::AutoObject** out,
                                     int32_t* processId) override {
    *out = nullptr;
    auto it = classes_.find(cls);
    if (it == classes_.end()) return plat::kAutoNotRegistered;
    // The start function runs on every creation, so it may return a new object or the same one.
    // Only successful starts reach started_, and *processId is left alone on failure.
    FakeObject* object = it->second.first ? it->second.first() : nullptr;
    if (object == nullptr) return plat::kAutoServerFailed;
    ++started_;
    object->AddRef();
    *out = object;
    *processId = it->second.second;
    return plat::kAutoOk;
  }
  plat::AutoResult GetActiveObject(const plat::ClassId& cls, plat::AutoObject** out) override {
    *out = nullptr;
    auto it = active_.find(cls);
    if (it == active_.end() || it->second == nullptr) return plat::kAutoNotRunning;
    it->second->AddRef();
    *out = it->second;
    return plat::kAutoOk;
  }
  plat::AutoResult BindFile(const std::string& path, plat::AutoObject** out) override {
    *out = nullptr;
    auto it = bound_.find(path);
    if (it == bound_.end() || it->second == nullptr) return plat::kAutoCannotOpenFile;
    it->second->AddRef();
    *out = it->second;
    return plat::kAutoOk;
  }
  plat::AutoResult OpenRunningTable() override { return openError_; }
  plat::AutoResult EnumerateRunning(std::vector<plat::RunningEntry>* entries) override {
    // Cleared before the error check, so a failed enumeration leaves no stale entries. The order
    // follows running_, because the later calls take a position in this list.
    entries->clear();
    if (enumError_ != 0) return enumError_;
    for (const FakeRunning& r : running_) entries->push_back({r.displayName});
    return plat::kAutoOk;
  }
  // An index outside the running list throws std::out_of_range from at() instead of returning an
  // error code.
  plat::AutoResult CreateBindContext(size_t index) override { return running_.at(index).bindContextError; }
  plat::AutoResult GetRunningObject(size_t index, plat::AutoObject** out) override {
    *out = nullptr;
    const FakeRunning& r = running_.at(index);
    if (r.getObjectError != 0) return r.getObjectError;
    if (r.object == nullptr) return plat::kAutoNotRunning;
    r.object->AddRef();
    *out = r.object;
    return plat::kAutoOk;
  }
  bool GetServerExitCode(int32_t processId, uint32_t* code) override {
    // Counted before the lookup, so polls that find no exit code are included. A process has none
    // until SetExitCode is called for it.
    ++exitQueries_;
    auto it = exitCodes_.find(processId);
    if (it == exitCodes_.end()) return false;
    *code = it->second;
    return true;
  }
  bool TerminateServer(int32_t processId, uint32_t exitCode) override {
    // Only notes the request; it does not set an exit code, so GetServerExitCode answers as
    // before.
    terminated_.push_back({processId, exitCode});
    return true;
  }
  int exitQueries() const { return exitQueries_; }

 private:
  std::vector<std::unique_ptr<FakeObject>> objects_;
  // Declared after objects_ and therefore destroyed before it, so a helper's destructor can still
  // reach its fake objects.
  std::vector<std::shared_ptr<void>> extras_;
  std::map<std::string, std::pair<std::function<FakeObject*()>, int32_t>> classes_;
  std::map<std::string, FakeObject*> active_;
  std::map<std::string, FakeObject*> bound_;
  std::vector<FakeRunning> running_;
  plat::AutoResult openError_ = 0;
  plat::AutoResult enumError_ = 0;
  std::vector<std::string> transcript_;
  int calls_ = 0;
  int failAt_ = 0;
  bool quiet_ = false;
  std::function<bool(const std::string&)> failWhere_;
  int started_ = 0;
  int exitQueries_ = 0;
  std::map<int32_t, uint32_t> exitCodes_;
  std::vector<std::pair<int32_t, uint32_t>> terminated_;
};

// Defined after FakeHost because it calls the host's members, and inline because the header may be
// included in several sources. A handler comes first, then object properties, then plain values.
inline plat::AutoResult FakeObject::Invoke(int32_t id, plat::CallKind kind, const std::vector<plat::AutoValue>& args,
                                           plat::AutoValue* result, std::string* error) {
  if (host_->Quiet()) {
    host_->CountQuietCall();
  } else {
    const char* verb = kind == plat::CallKind::Get ? "get" : kind == plat::CallKind::Put ? "put" : "call";
    std::string line = name_ + "." + verb + " " + std::to_string(id) + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i].Describe();
    line += ")";
    // Returns before any handler or property is touched, so a failed put leaves the old value in
    // place.
    if (host_->Record(line)) {
      *error = "fake server raised on " + line;
      return plat::kAutoCallFailed;
    }
  }
  auto handler = handlers_.find({id, kind});
  if (handler != handlers_.end()) {
    *result = handler->second(args);
    return plat::kAutoOk;
  }
  if (kind == plat::CallKind::Get && objectProps_.count(id) != 0) {
    *result = plat::AutoValue::ShareObject(objectProps_[id]);
    return plat::kAutoOk;
  }
  if (kind == plat::CallKind::Get && props_.count(id) != 0) {
    *result = props_[id];
    return plat::kAutoOk;
  }
  // Any id can be put, known or not, and a later get reads the value back unless a handler or
  // object property answers first. Arguments before the last are not stored.
  if (kind == plat::CallKind::Put && !args.empty()) {
    props_[id] = args.back();
    return plat::kAutoOk;
  }
  // A method nobody set up succeeds and leaves *result untouched, so tests need to script only the
  // calls whose answers matter. An unknown get falls through to the error below.
  if (kind == plat::CallKind::Method) return plat::kAutoOk;
  *error = "no member " + std::to_string(id) + " on " + name_;
  return plat::kAutoMemberNotFound;
}

}  // namespace qeTest
