// Attribute masking for share packages: what each option set blanks, and
// that restoring gives the open design back exactly as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sch_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// R1 with labels DESIGNATOR (shown), VALUE (shown), Tolerance (hidden),
// "Comment" (hidden, backed by no property) and "designator" in lower case
// (shown); properties DESIGNATOR, Cell and Tolerance.
qeSchInst* NewMaskedPart() {
  qeSchInst* inst = NewResistor("R1", 0, 0, "A", "B");
  inst->AddLabel(NewLabel("Comment", "check the footprint", 0, -6, false));
  inst->AddLabel(NewLabel("designator", "R1 again", 0, 6));
  return inst;
}

// The map is keyed by the exact label name, so "DESIGNATOR" and "designator" stay two entries. Of
// two labels spelled alike, the later would replace the earlier.
std::map<std::string, std::string> LabelTexts(const qeSchInst& inst) {
  std::map<std::string, std::string> texts;
  for (int32_t i = 0; i < inst.GetLabels().GetCount(); ++i)
    texts[inst.GetLabels().GetAt(i)->name.GetText()] = inst.GetLabels().GetAt(i)->GetText();
  return texts;
}

// Copies key and text of each node until the iterator runs out. The sorted map lets a test compare
// the whole set without depending on the order in which the instance stores it.
std::map<std::string, std::string> Properties(const qeSchInst& inst) {
  std::map<std::string, std::string> props;
  for (auto it = inst.GetAttributeIterator(); it.GetNode() != nullptr; it++)
    props[it.GetNode()->key.GetText()] = static_cast<const char*>(it.GetNode()->value);
  return props;
}

// Byte 0 starts at 1 and the rest at 0. Set returns the object itself, so choices can be chained
// and bytes passed straight from a temporary, which lives until the end of the full expression.
// The index must be below QE_MASK_OPTION_COUNT; it is not checked.
struct Options {
  uint8_t bytes[QE_MASK_OPTION_COUNT] = {1, 0, 0, 0, 0, 0, 0};
  Options& Set(int which) {
    bytes[which] = 1;
    return *this;
  }
};

TEST(SchMask, AttributesAndPartBlankAllButTheDesignator) {
  qeSchInst* inst = NewMaskedPart();
  stEncryptAttr_schinst saved;
  inst->EncryptAttributes("", Options().Set(QE_MASK_SELECTIVE).Set(QE_MASK_ATTRIBUTES).Set(QE_MASK_PART).bytes,
                          &saved);
  const std::map<std::string, std::string> labels = LabelTexts(*inst);
  EXPECT_EQ(labels.at("DESIGNATOR"), "R1");
  EXPECT_EQ(labels.at("designator"), "R1 again");  // any case
  EXPECT_EQ(labels.at("VALUE"), "");
  EXPECT_EQ(labels.at("Tolerance"), "");
  EXPECT_EQ(labels.at("Comment"), "");
  const std::map<std::string, std::string> props = Properties(*inst);
  // Comparing the whole map shows that masking empties a value but keeps its key, and that no
  // property is added.
  EXPECT_EQ(props, (std::map<std::string, std::string>{
                       {"Cell", ""}, {"DESIGNATOR", "R1"}, {"Tolerance", ""}}));
  EXPECT_EQ(inst->refDes, "R1");
  EXPECT_STREQ(inst->partName, "");
  EXPECT_EQ(inst->symbolName, "resistor");
  delete inst;
}

TEST(SchMask, OptionSetsBlankWhatTheyName) {
  struct Case {
    const char* name;
    Options options;
    const char* refDes;
    const char* partName;
    const char* symbolName;
    const char* designatorLabel;
    const char* valueLabel;
    const char* tolerance;  // the property
  };
  // In the last row no option is chosen, and visibility decides: DESIGNATOR and VALUE have visible
  // labels and keep "R1" and "10k", while the label of Tolerance is hidden, so the property goes
  // from "1%" to "". The part and symbol names are blanked as well.
  const Case cases[] = {
      {"Ref.Des alone masks the designator texts",
       Options().Set(QE_MASK_SELECTIVE).Set(QE_MASK_REFDES), "", "RES_10K", "resistor", "", "10k", "1%"},
      {"Symbol alone", Options().Set(QE_MASK_SELECTIVE).Set(QE_MASK_SYMBOL), "R1", "RES_10K", "", "R1",
       "10k", "1%"},
      {"Part alone", Options().Set(QE_MASK_SELECTIVE).Set(QE_MASK_PART), "R1", "", "resistor", "R1", "10k",
       "1%"},
      {"everything keeps what visible labels show", Options(), "R1", "", "", "R1", "10k", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh part, as the texts blanked by one option set would otherwise still
    // be blank in the next.
    qeSchInst* inst = NewMaskedPart();
    stEncryptAttr_schinst saved;
    inst->EncryptAttributes("", c.options.bytes, &saved);
    EXPECT_STREQ(inst->refDes, c.refDes);
    EXPECT_STREQ(inst->partName, c.partName);
    EXPECT_STREQ(inst->symbolName, c.symbolName);
    EXPECT_EQ(LabelTexts(*inst).at("DESIGNATOR"), c.designatorLabel);
    EXPECT_EQ(LabelTexts(*inst).at("VALUE"), c.valueLabel);
    EXPECT_EQ(Properties(*inst).at("Tolerance"), c.tolerance);
    delete inst;
  }
}

TEST(SchMask, AHiddenDesignatorPropertyBlanksTheReferenceDesignator) {
  qeSchInst* inst = NewResistor("R7", 0, 0, "A", "B");
  inst->GetLabels().GetAt(0)->visible = 0;  // DESIGNATOR not shown
  // This entry is set with SetAttribute and has no label at all, yet the mask must leave it alone,
  // unlike the DESIGNATOR property.
  inst->GetAttributes().SetAttribute("own", "program's");
  stEncryptAttr_schinst saved;
  inst->EncryptAttributes("", Options().bytes, &saved);
  EXPECT_STREQ(inst->refDes, "");
  EXPECT_STREQ(inst->partName, "");  // the Cell property is not shown either
  EXPECT_EQ(Properties(*inst).at("DESIGNATOR"), "");
  EXPECT_EQ(inst->GetAttribute("own"), "program's");
  delete inst;
}

TEST(SchMask, RestoringGivesBackEveryTextSoSavingNeverChangesTheDesign) {
  const Options sets[] = {
      Options(),
      Options().Set(QE_MASK_SELECTIVE).Set(QE_MASK_ATTRIBUTES).Set(QE_MASK_PART),
      Options().Set(QE_MASK_SELECTIVE).Set(QE_MASK_ATTRIBUTES).Set(QE_MASK_REFDES).Set(QE_MASK_SYMBOL),
      Options().Set(QE_MASK_SELECTIVE).Set(QE_MASK_REFDES).Set(QE_MASK_PART),
  };
  for (const Options& options : sets) {
    qeSchInst* inst = NewMaskedPart();
    inst->GetAttributes().SetAttribute("own", "kept");
    const std::string before = SchBytes(*inst);
    stEncryptAttr_schinst saved;
    // A mask text that is not empty shows that restoring replaces what was written, and does not
    // merely fill in blanks.
    inst->EncryptAttributes("***", options.bytes, &saved);
    // Without this check a mask that did nothing would pass the comparison after the restore.
    EXPECT_NE(SchBytes(*inst), before);
    inst->RestoreAttributes(&saved);
    // "Comment" is backed by no property, yet it comes back too.
    EXPECT_EQ(LabelTexts(*inst).at("Comment"), "check the footprint");
    EXPECT_EQ(SchBytes(*inst), before);
    delete inst;
  }
}

TEST(SchMask, WithoutARecordNothingChanges) {
  qeSchInst* inst = NewMaskedPart();
  const std::string before = SchBytes(*inst);
  // The record is where the old texts are kept for RestoreAttributes, so with a null one the call
  // must leave the part as it is.
  inst->EncryptAttributes("", Options().bytes, nullptr);
  inst->RestoreAttributes(nullptr);
  EXPECT_EQ(SchBytes(*inst), before);
  delete inst;
}

TEST(SchMask, ValueAndNetNameProperties) {
  qeSchInst inst;
  inst.AddLabel(NewLabel("value", "4k7", 0, 0));
  // "net-name" is not taken for the net name property, while "Net Name" below is. With no pin to
  // fall back on, the lookup fails and leaves the caller's string untouched.
  inst.AddLabel(NewLabel("net-name", "WRONG", 0, 0));
  EXPECT_EQ(inst.GetValue(), "4k7");
  qeString net("untouched");
  EXPECT_FALSE(inst.GetNetNameProperty(net));
  EXPECT_EQ(net, "untouched");
  inst.AddPin(NewPin("1", "", 0, 0));
  EXPECT_TRUE(inst.GetNetNameProperty(net));  // the only pin's, even empty
  EXPECT_STREQ(net, "");
  // Now both sources exist, a pin with an empty net name and a label. The label wins.
  inst.AddLabel(NewLabel("Net Name", "GND", 0, 0));
  EXPECT_TRUE(inst.GetNetNameProperty(net));
  EXPECT_EQ(net, "GND");
}

}  // namespace
