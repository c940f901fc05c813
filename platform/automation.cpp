/*
 * Carries values to and from automation objects and routes access to them through a replaceable
 * host. A value holds one tagged kind at a time and owns one reference to its object, if it has
 * one, so copying adds a reference, moving transfers it and clearing releases it. Calls go through
 * one function that turns a failure code into an exception, and the typed readers throw the same
 * exception type when the kind does not fit. The current host is a process-wide pointer; while it
 * is null, a built-in host answers that nothing is registered or running.
 */
#include "platform/automation.h"

#include <atomic>
#include <cstdio>

namespace qeLibrary::plat {

const char* const kIidUnknown = "{00000000-0000-0000-C000-000000000046}";
const char* const kIidDispatch = "{00020400-0000-0000-C000-000000000046}";

// Adopts the reference the caller already holds, without adding one, so the caller must not
// release it afterwards. A null object still gives a value of kind Object, not Empty.
AutoValue AutoValue::TakeObject(AutoObject* object) {
  AutoValue v;
  v.type_ = Type::Object;
  v.object_ = object;
  return v;
}

AutoValue AutoValue::ShareObject(AutoObject* object) {
  if (object != nullptr) object->AddRef();
  return TakeObject(object);
}

AutoValue::AutoValue(const AutoValue& other)
    : type_(other.type_), int_(other.int_), double_(other.double_), bool_(other.bool_), text_(other.text_),
      object_(other.object_) {
  if (object_ != nullptr) object_->AddRef();
}

// The source gives up its pointer, so its destructor releases nothing and the reference count
// stays unchanged.
AutoValue::AutoValue(AutoValue&& other) noexcept
    : type_(other.type_), int_(other.int_), double_(other.double_), bool_(other.bool_),
      text_(std::move(other.text_)), object_(other.object_) {
  other.object_ = nullptr;
  other.type_ = Type::Empty;
}

AutoValue& AutoValue::operator=(const AutoValue& other) {
  if (this != &other) {
    // The copy takes its reference before the old object is released, so assigning a value that
    // holds the same object cannot drop its count to zero in between.
    AutoValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

AutoValue& AutoValue::operator=(AutoValue&& other) noexcept {
  if (this != &other) {
    // Releases the object held so far; without the self check above, a self-move would lose its
    // own object here.
    Clear();
    type_ = other.type_;
    int_ = other.int_;
    double_ = other.double_;
    bool_ = other.bool_;
    text_ = std::move(other.text_);
    object_ = other.object_;
    other.object_ = nullptr;
    other.type_ = Type::Empty;
  }
  return *this;
}

AutoValue::~AutoValue() { Clear(); }

// Numbers and text keep their old contents; the Empty kind alone keeps the readers from returning
// them.
void AutoValue::Clear() {
  if (object_ != nullptr) object_->Release();
  object_ = nullptr;
  type_ = Type::Empty;
}

namespace {
[[noreturn]] void Mismatch(const char* wanted) {
  throw AutomationException(kAutoTypeMismatch, std::string("Type mismatch: ") + wanted + " expected");
}
}  // namespace

int32_t AutoValue::AsInt() const {
  switch (type_) {
    case Type::Empty: return 0;
    case Type::Int32: return int_;
    // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    case Type::Double: return static_cast<int32_t>(double_);
    // True reads as -1, the automation convention for booleans, so callers should test for nonzero
    // rather than for 1.
    case Type::Bool: return bool_ ? -1 : 0;
    default: Mismatch("number");
  }
}

double AutoValue::AsDouble() const {
  switch (type_) {
    case Type::Empty: return 0.0;
    case Type::Int32: return int_;
    case Type::Double: return double_;
    case Type::Bool: return bool_ ? -1.0 : 0.0;
    default: Mismatch("number");
  }
}

bool AutoValue::AsBool() const {
  switch (type_) {
    case Type::Empty: return false;
    case Type::Int32: return int_ != 0;
    case Type::Double: return double_ != 0.0;
    case Type::Bool: return bool_;
    default: Mismatch("boolean");
  }
}

// Numbers and booleans are not formatted as text; they throw, just as text throws in the numeric
// readers.
std::string AutoValue::AsText() const {
  switch (type_) {
    case Type::Empty: return std::string();
    case Type::Text: return text_;
    default: Mismatch("text");
  }
}

// The pointer is borrowed: no reference is added, so it is good only while something else keeps
// the object alive.
AutoObject* AutoValue::PeekObject() const {
  if (type_ == Type::Empty) return nullptr;
  if (type_ != Type::Object) Mismatch("object");
  return object_;
}

// Hands the value's reference to the caller, who must release it. A wrong kind throws before
// anything is changed.
AutoObject* AutoValue::DetachObject() {
  AutoObject* object = PeekObject();
  object_ = nullptr;
  type_ = Type::Empty;
  return object;
}

std::string AutoValue::Describe() const {
  char buffer[64];
  switch (type_) {
    case Type::Empty: return "empty";
    case Type::Int32: return "int32:" + std::to_string(int_);
    case Type::Double:
      // Seventeen significant digits tell any two different doubles apart, so 0.1 shows as
      // 0.10000000000000001.
      std::snprintf(buffer, sizeof buffer, "double:%.17g", double_);
      return buffer;
    case Type::Bool: return bool_ ? "bool:true" : "bool:false";
    case Type::Text: return "text:\"" + text_ + "\"";
    case Type::Object: return object_ != nullptr ? "object" : "object:null";
  }
  return "?";
}

AutoValue AutoCall(AutoObject* object, int32_t id, CallKind kind, const std::vector<AutoValue>& args) {
  if (object == nullptr) throw AutomationException(kAutoFail, "No object to call");
  AutoValue result;
  std::string error;
  const AutoResult code = object->Invoke(id, kind, args, &result, &error);
  if (!AutoSucceeded(code)) {
    // The callee's own message wins; the call id and code are used only when it left none.
    if (error.empty()) {
      char text[64];
      std::snprintf(text, sizeof text, "Automation call %d failed (%d)", static_cast<int>(id), static_cast<int>(code));
      error = text;
    }
    throw AutomationException(code, error);
  }
  return result;
}

AutoResult NoAutomationHost::ClassFromProgId(const std::string&, ClassId*) { return kAutoUnknownName; }
// The outputs are reset even though the call fails, so a caller never reads a stale pointer or
// process id.
AutoResult NoAutomationHost::CreateLocalServer(const ClassId&, const InterfaceId&, AutoObject** out, int32_t* pid) {
  if (out != nullptr) *out = nullptr;
  if (pid != nullptr) *pid = 0;
  return kAutoNotRegistered;
}
AutoResult NoAutomationHost::GetActiveObject(const ClassId&, AutoObject** out) {
  if (out != nullptr) *out = nullptr;
  return kAutoNotRunning;
}
AutoResult NoAutomationHost::BindFile(const std::string&, AutoObject** out) {
  if (out != nullptr) *out = nullptr;
  return kAutoCannotOpenFile;
}
// Opening the table succeeds and the enumeration below is empty, so a search for running objects
// ends with no matches instead of an error.
AutoResult NoAutomationHost::OpenRunningTable() { return kAutoOk; }
AutoResult NoAutomationHost::EnumerateRunning(std::vector<RunningEntry>* entries) {
  if (entries != nullptr) entries->clear();
  return kAutoOk;
}
AutoResult NoAutomationHost::CreateBindContext(size_t) { return kAutoOk; }
AutoResult NoAutomationHost::GetRunningObject(size_t, AutoObject** out) {
  if (out != nullptr) *out = nullptr;
  return kAutoNotRunning;
}

bool NoAutomationHost::GetServerExitCode(int32_t, uint32_t*) { return false; }
bool NoAutomationHost::TerminateServer(int32_t, uint32_t) { return false; }

namespace {
NoAutomationHost g_systemHost;
std::atomic<AutomationHost*> g_host{nullptr};
}  // namespace

// The host is returned by reference and not owned, so an installed one must outlive its use.
AutomationHost& GetAutomationHost() {
  AutomationHost* host = g_host.load();
  return host != nullptr ? *host : g_systemHost;
}

void SetAutomationHost(AutomationHost* host) { g_host.store(host); }

// Remembers the raw pointer, which may be null, so that leaving the outermost scope brings back
// the built-in host. Nested scopes must end in reverse order.
ScopedAutomationHost::ScopedAutomationHost(AutomationHost* host) : previous_(g_host.load()) {
  SetAutomationHost(host);
}

ScopedAutomationHost::~ScopedAutomationHost() { SetAutomationHost(previous_); }

}  // namespace qeLibrary::plat
