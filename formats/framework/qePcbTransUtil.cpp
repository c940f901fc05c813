#include "formats/framework/qePcbTransUtil.h"

namespace qeLibrary {

// Out of line so that the class has one home for its virtual table.
qePcbTransUtil::~qePcbTransUtil() = default;

}  // namespace qeLibrary
