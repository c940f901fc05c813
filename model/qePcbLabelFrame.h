// A frame drawn round a label's text, kept with the label so that it is
// drawn again and counted in the label's box whenever the strokes are made
// anew: after a document is read, after a move.
#pragma once

namespace qeLibrary {

class qePcbLabel;

// Gives the label a frame: a rectangle 2 * halfWidth by 2 * halfHeight,
// centred on the text's strokes and turned with the label. It is kept as
// one of the label's own attributes, so documents carry it without a new
// field, and documents without it read as before.
void qeSetLabelFrame(qePcbLabel& label, double halfWidth, double halfHeight);

// Appends the kept frame's four strokes after the text's, which must just
// have been made; nothing without a frame or without text strokes.
// Answers whether strokes were appended.
bool qeAppendLabelFrame(qePcbLabel& label);

}  // namespace qeLibrary
