// Reporting entry points shared by every layer.
//
// A report is a message key looked up in the catalogue, formatted printf-style
// and handed to the log with a 32-bit level word:
//   bits 24-31  report place (0 none, 1 status bar, 2 transcript)
//   bits 16-23  severity (0x01 E, 0x02 W, 0x04 M, 0x08 I, 0x10 D)
//   bits  0-15  message-box style (0 = no box)
#pragma once

#include <cstdarg>
#include <cstdint>

namespace qeLibrary {

class qeString;

// Common level words.
constexpr uint32_t QE_LEVEL_ERROR = 0x10000;
constexpr uint32_t QE_LEVEL_WARNING = 0x20000;
constexpr uint32_t QE_LEVEL_MESSAGE = 0x40000;
constexpr uint32_t QE_LEVEL_INFO = 0x80000;
constexpr uint32_t QE_LEVEL_DEBUG = 0x100000;

// Routes one finished report (file, console, box, report window).
void qeMsgLog(uint32_t level, const qeString& message, const char* source = nullptr);

// Looks `key` up, formats its text with the arguments and logs it: the usual
// one-line report. A key without text reports "Not found message".
void qeMsgReport(uint32_t level, const char* key, ...);
void qeMsgReportV(uint32_t level, const char* key, va_list args);

// Observer of every report that reaches the log, called with the formatted
// text before it is routed. Tests install one to see what was reported; at
// most one is installed at a time. Pass nullptr to remove it.
using qeMsgObserverFn = void (*)(void* context, uint32_t level, const char* message,
                                 const char* source);
void qeMsgSetObserver(qeMsgObserverFn fn, void* context);

}  // namespace qeLibrary
