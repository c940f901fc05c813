// Reporting entry points shared by every layer: the message catalogue and the
// log.
//
// A report is a message key looked up in the catalogue, formatted printf-style
// and handed to the log with a 32-bit level word:
//   bits 24-31  report place (0 none, 1 status bar, 2 transcript)
//   bits 16-23  severity (0x01 E, 0x02 W, 0x04 M, 0x08 I, 0x10 D)
//   bits  0-15  message-box style (0 = no box)
// The log writes a line to the log file and to the console as its routing mask
// allows, and hands box and report-place records to the report windows
// (foundation/qeMsgWindow.h).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qeLibrary {

class qeString;

// Common level words.
constexpr uint32_t QE_LEVEL_ERROR = 0x10000;
constexpr uint32_t QE_LEVEL_WARNING = 0x20000;
constexpr uint32_t QE_LEVEL_MESSAGE = 0x40000;
constexpr uint32_t QE_LEVEL_INFO = 0x80000;
constexpr uint32_t QE_LEVEL_DEBUG = 0x100000;
// Report places (bits 24-31 of a level word).
constexpr uint32_t QE_REPORT_STATUS = 0x1000000;
constexpr uint32_t QE_REPORT_TRANSCRIPT = 0x2000000;

// Size of the formatting buffer: a formatted message holds at most 4095 bytes,
// longer output is cut.
constexpr int QE_MSG_BUFFER_SIZE = 4096;

// Routing mask: severity bit s goes to the console when the mask has s and to
// the log file when it has s << 8. 0 switches the log off.
constexpr uint32_t QE_MSG_MASK_BEFORE_INIT = 0x307;
constexpr uint32_t QE_MSG_MASK_DEFAULT = 0x700;

// ---------------------------------------------------------------- catalogue

// Fills the catalogue from the file "test" in the working directory when it
// can be read, else from the built-in table.
void qeMsgLoad();
// The same with the override file at `path`. An override file replaces the
// whole table: keys it lacks give "Not found message"; a later line wins. A
// text whose conversions do not fit its key's argument letters is refused and
// the key keeps its built-in text. Returns false when the file could not be
// read (the built-in table is loaded then).
bool qeMsgLoadFrom(const char* path);
void qeMsgLoadBuiltIn();

// The key's text, or a string without buffer when the catalogue lacks it.
// Before anything was loaded the built-in table is used.
qeString qeMsgLookup(const char* key);
qeString qeMsgLookup(const qeString& key);

// printf formatting into a bounded buffer; a null format gives
// "Not found message".
qeString qeMsgFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
qeString qeMsgFormatV(const char* format, va_list args);

// True when `text` reads only arguments that the key's letters promise
// (S text, D integer, X hexadecimal integer, F floating number), in order;
// %n, '*' widths and length modifiers that change the argument type are never
// accepted.
bool qeMsgTextFitsKey(const char* key, const char* text);
// The argument kinds (S, D or F per conversion) a printf text reads; false
// when it reads anything else.
bool qeMsgFormatKinds(const char* text, std::string* kinds);
int qeMsgBuiltInCount();
const char* qeMsgBuiltInText(const char* key);  // null when the table lacks it

// ---------------------------------------------------------------------- log

// Starts the log once at start-up: deletes an old log file at `logPath`
// (null: no log file), sets the mask to 0x700, allows boxes, starts the log
// clock and loads the catalogue.
void qeMsgInit(const char* logPath);
// Ends the log at exit: no log file, no clock, no report windows, the mask
// as before qeMsgInit. Reports made afterwards go to the console only.
void qeMsgExit();

// Routes one finished report (file, console, box, report window).
void qeMsgLog(uint32_t level, const qeString& message, const char* source = nullptr);
void qeMsgLog(uint32_t level, const char* message, const char* source = nullptr);

// Reports like qeMsgLog (telling the report window first), then throws the
// level word as an uint32_t. Only the document loaders catch it.
[[noreturn]] void qeMsgThrow(uint32_t level, const qeString& message);
[[noreturn]] void qeMsgThrow(uint32_t level, const char* message);

// Looks `key` up, formats its text with the arguments and logs it: the usual
// one-line report. A key without text reports "Not found message".
void qeMsgReport(uint32_t level, const char* key, ...);
void qeMsgReportV(uint32_t level, const char* key, va_list args);

uint32_t qeMsgGetMask();
void qeMsgSetMask(uint32_t mask);
bool qeMsgBoxesEnabled();
void qeMsgEnableBoxes(bool enabled);
// Where console lines go (stdout by default; null restores it).
void qeMsgSetConsole(std::FILE* stream);
// The clock of the line stamps, in milliseconds of a monotonic clock; tests
// put a fake one in. Null restores the real clock.
using qeMsgClockFn = int64_t (*)();
void qeMsgSetClock(qeMsgClockFn clock);
// Full path of the log file, empty when there is none.
std::string qeMsgGetLogPath();

// Observer of every report that reaches the log, called with the formatted
// text before it is routed. Tests install one to see what was reported; at
// most one is installed at a time. Pass nullptr to remove it.
using qeMsgObserverFn = void (*)(void* context, uint32_t level, const char* message,
                                 const char* source);
void qeMsgSetObserver(qeMsgObserverFn fn, void* context);

}  // namespace qeLibrary
