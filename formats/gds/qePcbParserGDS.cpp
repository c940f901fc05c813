// The GDSII reader's record loop: block buffer, record framing, data
// decoding and UNITS.
#include "formats/gds/qePcbParserGDS.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/qeMemoryPages.h"
#include "foundation/qeMsg.h"
#include "foundation/qeSlotPool.h"
#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

// Record types the loop itself acts on.
constexpr uint8_t kUNITS = 0x03;
constexpr uint8_t kENDLIB = 0x04;

// Data types.
constexpr uint8_t kBitArray = 1;
constexpr uint8_t kInt16 = 2;
constexpr uint8_t kInt32 = 3;
constexpr uint8_t kReal8 = 5;
constexpr uint8_t kAscii = 6;

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

int32_t Be32(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

std::string FileNameOf(const char* path) {
  const std::string s = path != nullptr ? path : "";
  const size_t slash = s.find_last_of("/\\");
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

}  // namespace

qePcbParserGDS::qePcbParserGDS(const qeFile& file)
    : qePcbParser(QE_KIND_GDS, file), m_name(FileNameOf(file.GetPath())) {
  int64_t size = 0;
  {
    std::ifstream probe(file.GetNativePath(), std::ios::binary | std::ios::ate);
    if (probe) size = static_cast<int64_t>(probe.tellg());
  }
  const int64_t own = size > 0 ? size / kBufferSize : 0;
  nTotalStep = nPostStep + static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(own, 1), 1 << 30));
  XOpenInput();
}

qePcbParserGDS::~qePcbParserGDS() { XCloseInput(); }

void qePcbParserGDS::XOpenInput() {
  m_cursor = m_valid = m_bufferBase = 0;
  m_end = m_eof = false;
  const std::string path = fileInput.GetNativePath();
  if (!path.empty()) m_input = std::make_unique<std::ifstream>(path, std::ios::binary);
  qeMsgReport(QE_LEVEL_MESSAGE | QE_REPORT_TRANSCRIPT, "QEMSG_COMMON_PROCESSSTART_S", "Read Binary");
}

void qePcbParserGDS::XCloseInput() { m_input.reset(); }

// The record loop's room is given back as soon as the records are read:
// the reader may live on beside the board it filled.
void qePcbParserGDS::XFreeReadBuffers() {
  std::vector<uint8_t>().swap(m_buffer);
  std::vector<qePoint>().swap(m_points);
  std::vector<int32_t>().swap(m_integers);
  std::vector<double>().swap(m_reals);
  std::string().swap(m_string);
  m_element = stELEMENT_GDS();
}

void qePcbParserGDS::SetInputBytes(std::string bytes) {
  m_input = std::make_unique<std::istringstream>(std::move(bytes), std::ios::binary);
}

int64_t qePcbParserGDS::XFill(uint8_t* into, int64_t count) {
  if (m_input == nullptr || !*m_input) return 0;
  m_input->read(reinterpret_cast<char*>(into), count);
  return static_cast<int64_t>(m_input->gcount());
}

// Moves the unread bytes to the buffer's start and fills the rest. At the
// end of the file nothing new arrives and the caller sees too few bytes,
// never stale ones.
bool qePcbParserGDS::XRefill() {
  if (m_eof) return false;
  const int64_t rest = m_valid - m_cursor;
  if (rest > 0 && m_cursor > 0) std::memmove(m_buffer.data(), m_buffer.data() + m_cursor, static_cast<size_t>(rest));
  m_bufferBase += m_cursor;
  m_cursor = 0;
  m_valid = rest;
  const int64_t got = XFill(m_buffer.data() + rest, kBufferSize - rest);
  m_valid += got;
  if (got < kBufferSize - rest) m_eof = true;
  if (got > 0) StepProgress();
  return got > 0;
}

void qePcbParserGDS::XReadRecords() {
  m_buffer.assign(kBufferSize, 0);
  XRefill();
  const char* file = m_name.c_str();
  // Nothing to read is a failed read, as for every other format, not an
  // empty design.
  if (m_valid == 0) {
    qeMsgReport(QE_LEVEL_ERROR | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_EMPTY_S", file);
    m_error = true;
    return;
  }
  while (!m_end) {
    if (m_valid - m_cursor < 4) XRefill();
    const int64_t offset = m_bufferBase + m_cursor;
    const int64_t avail = m_valid - m_cursor;
    if (avail == 0) {
      qeMsgReport(QE_LEVEL_WARNING | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_NOENDLIB_S", file);
      return;
    }
    // (The offset's text is made only for a report: this loop runs once
    // per record of streams of hundreds of megabytes.)
    if (avail < 4) {
      const std::string at = std::to_string(offset);
      qeMsgReport(QE_LEVEL_ERROR | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_PASTEND_SSD", file, at.c_str(),
                  static_cast<int32_t>(avail));
      m_error = true;
      return;
    }
    const int32_t length = Be16(m_buffer.data() + m_cursor);
    if (length < 4 || (length & 1) != 0) {
      const std::string at = std::to_string(offset);
      qeMsgReport(QE_LEVEL_ERROR | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_BADLENGTH_SSD", file, at.c_str(), length);
      m_error = true;
      return;
    }
    if (m_valid - m_cursor < length) XRefill();
    if (m_valid - m_cursor < length) {
      const std::string at = std::to_string(offset);
      qeMsgReport(QE_LEVEL_ERROR | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_PASTEND_SSD", file, at.c_str(), length);
      m_error = true;
      return;
    }
    XHandleRecord(m_buffer.data() + m_cursor, length, offset);
    m_cursor += length;
  }
}

void qePcbParserGDS::XHandleRecord(const uint8_t* record, int32_t length, int64_t offset) {
  const uint8_t recordType = record[2];
  const uint8_t dataType = record[3];
  const uint8_t* data = record + 4;
  const int32_t size = length - 4;
  if (recordType == kENDLIB) {
    m_end = true;
    return;
  }
  // Values belong to their record only: a name record without text must
  // not take the name of the record before it.
  m_integerCount = m_firstInteger = 0;
  m_reals.clear();
  m_string.clear();
  switch (dataType) {
    case kBitArray:
    case kInt16:
    case kInt32:
      XReadIntegers(data, size, dataType);
      break;
    case kReal8:
      XReadReals(data, size);
      break;
    case kAscii:
      XReadString(data, size);
      break;
    default:
      break;  // no data, or a data type without values here: stepped over
  }
  if (recordType == kUNITS) {
    if (!XReadUnits(offset)) m_end = true;
    return;
  }
  XProperty(recordType, dataType, data, size);
}

void qePcbParserGDS::XReadIntegers(const uint8_t* data, int32_t size, int32_t dataType) {
  // Filled in place, the vector grown only when a record has more values
  // than any before (XY records carry thousands). The count and the first
  // value are also kept apart, read from the record's bytes: the element
  // builder asks for them on every record.
  const int32_t count = dataType == kBitArray ? size : dataType == kInt16 ? size / 2 : size / 4;
  if (m_integers.size() < static_cast<size_t>(count)) m_integers.resize(static_cast<size_t>(count));
  int32_t* values = m_integers.data();
  if (dataType == kBitArray) {
    for (int32_t i = 0; i < size; ++i) values[i] = data[i];
    if (size > 0) m_firstInteger = data[0];
  } else if (dataType == kInt16) {
    for (int32_t i = 0; i + 2 <= size; i += 2) values[i / 2] = Be16(data + i);
    if (size >= 2) m_firstInteger = Be16(data);
  } else {
    for (int32_t i = 0; i + 4 <= size; i += 4) values[i / 4] = Be32(data + i);
    if (size >= 4) m_firstInteger = Be32(data);
  }
  m_integerCount = count;
}

double qePcbParserGDS::XReadReal(const uint8_t* b) {
  uint64_t mantissa = 0;
  for (int i = 1; i < 8; ++i) mantissa = (mantissa << 8) | b[i];
  const int exponent = (b[0] & 0x7F) - 64;
  const double value = std::ldexp(static_cast<double>(mantissa), 4 * exponent - 56);
  return (b[0] & 0x80) != 0 ? -value : value;
}

void qePcbParserGDS::XReadReals(const uint8_t* data, int32_t size) {
  for (int32_t i = 0; i + 8 <= size; i += 8) m_reals.push_back(XReadReal(data + i));
}

void qePcbParserGDS::XReadString(const uint8_t* data, int32_t size) {
  const void* nul = std::memchr(data, 0, static_cast<size_t>(size));
  const size_t n = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size_t(size);
  m_string.assign(reinterpret_cast<const char*>(data), n);
}

// UNITS: database unit in user units (u0) and in metres (u1). The board's
// unit follows from u0 (or u1), and a database unit becomes u1 metres in
// that unit. (u1 / u0, the length of a user unit in metres, gives board
// values only when the user unit happens to be the board's unit; for the
// common 0.001 and 1e-9 both agree.) A zero or non-finite ratio would put
// every object at 0 or at infinity, so the read stops.
bool qePcbParserGDS::XReadUnits(int64_t offset) {
  const double u0 = m_reals.size() > 0 ? m_reals[0] : 0;
  const double u1 = m_reals.size() > 1 ? m_reals[1] : 0;
  const double ratio = u1 / u0;
  if (!std::isfinite(ratio) || ratio == 0 || !std::isfinite(u0) || !std::isfinite(u1)) {
    const std::string at = std::to_string(offset);
    qeMsgReport(QE_LEVEL_ERROR | QE_REPORT_TRANSCRIPT, "QEMSG_GDS_BADUNITS_SS", m_name.c_str(), at.c_str());
    m_error = true;
    return false;
  }
  if (u0 == 0.001)
    pBoard->SetUnit(QE_UNIT_MM);
  else if (u0 > 9.99999999999999e-10 && u0 < 1.00000000001e-9)
    pBoard->SetUnit(QE_UNIT_MICRON);
  else if (u1 > 2.544444444443e-8 && u1 < 2.544444444445e-8)
    pBoard->SetUnit(QE_UNIT_MIL);
  m_dbScale = u1 * 1000 * qeGetUnitFactor(QE_UNIT_MM, pBoard->GetUnit());
  return true;
}

// A stream of hundreds of megabytes becomes gigabytes of shapes, made one
// after another at the heap's end, whose new pages the system would hand
// out one fault at a time: they are asked for at once as soon as the heap
// has grown. Where the heap does not grow at its break (another allocator,
// a thread's own arena) nothing happens.
void qePcbParserGDS::XPrepareHeapPages() {
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  if (end <= m_heapPrepared) return;
  if (m_heapPrepared != 0) qePreparePages(m_heapPrepared, end);
  m_heapPrepared = end;
}

void qePcbParserGDS::Parse(qeLibBoard* board) {
  if (board == nullptr || m_parsed) return;
  m_parsed = true;
  AttachBoard(board);
  if (pMgrLayer == nullptr || pMgrPcbLib == nullptr) return;
  auto addLayer = [&](int32_t id, const char* name) {
    auto* layer = new qePcbLayer(board);
    layer->SetLayer(id);
    layer->SetName(name);
    pMgrLayer->AddLayer(layer);
  };
  addLayer(qeCadPcb::LAYER_TOP, "Top");
  addLayer(qeCadPcb::LAYER_BOTTOM, "BTM");
  board->SetDesignKind(QE_KIND_GDS);

  XPrepareHeapPages();
  {
    // Millions of shapes and outlines made in a row from their pools: the
    // pools' pages are provided beside the reading instead of inside it.
    const qeSlotPoolsAhead poolsAhead;
    XReadRecords();
    if (m_elementKind != kNone) XEndElement();  // an element the end of the file cut short
  }
  XCloseInput();
  XFreeReadBuffers();
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_COMMON_PROCESSEND_S", "Convert Database");

  XPruneHierarchy();
  XPlaceTopStructures();
  StepProgress();
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_COMMON_PROCESSEND_S", "Draw End");
  XUpdateBoxes();
  XReportDrops();
  XCountFlatPlacements();
}

qePcbParser* qeCreateGdsReader(const stReaderInput& input) { return new qePcbParserGDS(*input.file); }

}  // namespace qeLibrary
