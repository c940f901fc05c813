// Automation of other programs: the object model through which a design tool
// is started, found running, bound to a design file and called.
//
// A program publishes classes under names ("tool.application"); an object of
// such a class answers numbered calls (get a property, put a property, call
// a method) with typed arguments and a typed result. Objects are counted
// references: whoever receives an object pointer owns one reference and
// gives it back with Release.
//
// Everything goes through the current host. The program's own host knows no
// class and has an empty running-object table, since none of the design tools
// runs on this system; tests install a host of fake servers for a scope, as
// they install a clock.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qeLibrary::plat {

// Result codes, with the values the tools themselves report them by, so a
// logged code means the same thing to a user who knows the tools.
using AutoResult = int32_t;
constexpr AutoResult kAutoOk = 0;
constexpr AutoResult kAutoFalse = 1;
constexpr AutoResult kAutoNoInterface = static_cast<int32_t>(0x80004002);
constexpr AutoResult kAutoFail = static_cast<int32_t>(0x80004005);
constexpr AutoResult kAutoUnknownName = static_cast<int32_t>(0x800401F3);  // no such class name
constexpr AutoResult kAutoNotRegistered = static_cast<int32_t>(0x80040154);
constexpr AutoResult kAutoNotRunning = static_cast<int32_t>(0x800401E3);   // no active object
constexpr AutoResult kAutoCannotOpenFile = static_cast<int32_t>(0x800401EA);
constexpr AutoResult kAutoServerFailed = static_cast<int32_t>(0x80080005);
constexpr AutoResult kAutoMemberNotFound = static_cast<int32_t>(0x80020003);
constexpr AutoResult kAutoTypeMismatch = static_cast<int32_t>(0x80020005);
constexpr AutoResult kAutoCallFailed = static_cast<int32_t>(0x80020009);  // the server raised
constexpr AutoResult kAutoBadArgumentCount = static_cast<int32_t>(0x8002000E);

inline bool AutoSucceeded(AutoResult code) { return code >= 0; }

// The one error of the automation layer: a failing call, with its code and
// the server's text.
class AutomationException : public std::runtime_error {
 public:
  AutomationException(AutoResult code, const std::string& text)
      : std::runtime_error(text), code_(code) {}
  AutoResult Code() const { return code_; }
  std::string Text() const { return what(); }

 private:
  AutoResult code_;
};

// Interface ids, in their usual braced text form.
using InterfaceId = std::string;
extern const char* const kIidUnknown;
extern const char* const kIidDispatch;

// The class a published name stands for (its id text).
using ClassId = std::string;

enum class CallKind : int32_t { Get = 1, Method = 2, Put = 4 };

class AutoObject;

// One argument or result of a call. An object value owns one reference.
class AutoValue {
 public:
  enum class Type : int32_t { Empty, Int32, Double, Bool, Text, Object };

  AutoValue() = default;
  AutoValue(int32_t v) : type_(Type::Int32), int_(v) {}  // NOLINT(google-explicit-constructor)
  AutoValue(double v) : type_(Type::Double), double_(v) {}  // NOLINT
  AutoValue(bool v) : type_(Type::Bool), bool_(v) {}  // NOLINT
  AutoValue(const char* v) : type_(Type::Text), text_(v != nullptr ? v : "") {}  // NOLINT
  AutoValue(std::string v) : type_(Type::Text), text_(std::move(v)) {}  // NOLINT
  // Takes over the caller's reference on `object` (null gives an empty
  // object value).
  static AutoValue TakeObject(AutoObject* object);
  // Adds a reference of its own.
  static AutoValue ShareObject(AutoObject* object);

  AutoValue(const AutoValue& other);
  AutoValue(AutoValue&& other) noexcept;
  AutoValue& operator=(const AutoValue& other);
  AutoValue& operator=(AutoValue&& other) noexcept;
  ~AutoValue();

  Type GetType() const { return type_; }
  bool IsEmpty() const { return type_ == Type::Empty; }
  // The value as that type; AutomationException(kAutoTypeMismatch) when it
  // cannot be read so (numbers and booleans convert into each other, an
  // empty value reads as 0, false, "" or null).
  int32_t AsInt() const;
  double AsDouble() const;
  bool AsBool() const;
  std::string AsText() const;
  // The object without a reference of the caller's own; null when none.
  AutoObject* PeekObject() const;
  // Hands the reference over to the caller; the value becomes empty.
  AutoObject* DetachObject();

  // "int32:5", "text:\"a\"", "object", ... for transcripts.
  std::string Describe() const;

 private:
  void Clear();
  Type type_ = Type::Empty;
  int32_t int_ = 0;
  double double_ = 0.0;
  bool bool_ = false;
  std::string text_;
  AutoObject* object_ = nullptr;
};

// A counted object of an automation server.
class AutoObject {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  // The object under the interface `iid`, with a reference for the caller;
  // kAutoNoInterface when it has none.
  virtual AutoResult QueryInterface(const InterfaceId& iid, AutoObject** out) = 0;
  // One call by number. On failure `error` may carry the server's text.
  virtual AutoResult Invoke(int32_t id, CallKind kind, const std::vector<AutoValue>& args,
                            AutoValue* result, std::string* error) = 0;

 protected:
  virtual ~AutoObject() = default;
};

// Invoke that raises AutomationException on failure and gives the result.
AutoValue AutoCall(AutoObject* object, int32_t id, CallKind kind, const std::vector<AutoValue>& args = {});

// One entry of the running-object table as a scan meets it.
struct RunningEntry {
  std::string displayName;
};

// Where classes, running objects and bound files come from.
class AutomationHost {
 public:
  virtual ~AutomationHost() = default;
  // The class published under `progId`; kAutoUnknownName when none is.
  virtual AutoResult ClassFromProgId(const std::string& progId, ClassId* cls) = 0;
  // Starts a new local server of the class and gives its object under
  // `iid`. `processId` receives the server's process id, 0 when unknown.
  virtual AutoResult CreateLocalServer(const ClassId& cls, const InterfaceId& iid, AutoObject** out,
                                       int32_t* processId) = 0;
  // The object a running server of the class registered as active.
  virtual AutoResult GetActiveObject(const ClassId& cls, AutoObject** out) = 0;
  // The object of the program that holds the file open (or opens it).
  virtual AutoResult BindFile(const std::string& path, AutoObject** out) = 0;

  // The running-object table, step by step as a scan walks it.
  virtual AutoResult OpenRunningTable() = 0;
  virtual AutoResult EnumerateRunning(std::vector<RunningEntry>* entries) = 0;
  virtual AutoResult CreateBindContext(size_t index) = 0;
  virtual AutoResult GetRunningObject(size_t index, AutoObject** out) = 0;

  // A server this host started (by the id CreateLocalServer gave): its exit
  // code, 259 while it runs; false when it cannot be asked.
  virtual bool GetServerExitCode(int32_t processId, uint32_t* code) = 0;
  virtual bool TerminateServer(int32_t processId, uint32_t exitCode) = 0;
};

// Knows no class, runs nothing: the host of this system.
class NoAutomationHost : public AutomationHost {
 public:
  AutoResult ClassFromProgId(const std::string& progId, ClassId* cls) override;
  AutoResult CreateLocalServer(const ClassId& cls, const InterfaceId& iid, AutoObject** out,
                               int32_t* processId) override;
  AutoResult GetActiveObject(const ClassId& cls, AutoObject** out) override;
  AutoResult BindFile(const std::string& path, AutoObject** out) override;
  AutoResult OpenRunningTable() override;
  AutoResult EnumerateRunning(std::vector<RunningEntry>* entries) override;
  AutoResult CreateBindContext(size_t index) override;
  AutoResult GetRunningObject(size_t index, AutoObject** out) override;
  bool GetServerExitCode(int32_t processId, uint32_t* code) override;
  bool TerminateServer(int32_t processId, uint32_t exitCode) override;
};

// The host in use; a NoAutomationHost unless one was installed.
AutomationHost& GetAutomationHost();
// Installs `host` (not owned); nullptr returns to the system's host.
void SetAutomationHost(AutomationHost* host);

// Installs a host for the lifetime of the object, then restores the previous.
class ScopedAutomationHost {
 public:
  explicit ScopedAutomationHost(AutomationHost* host);
  ~ScopedAutomationHost();
  ScopedAutomationHost(const ScopedAutomationHost&) = delete;
  ScopedAutomationHost& operator=(const ScopedAutomationHost&) = delete;

 private:
  AutomationHost* previous_;
};

}  // namespace qeLibrary::plat
