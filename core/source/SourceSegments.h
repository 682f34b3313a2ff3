#pragma once
// A file that loads in pieces, each at its own address (an Atari binary load file's segments):
// the source writes the pieces in the file's order, each its header as words and its bytes as a
// block assembled for its addresses, so that it builds the file itself. The header names the
// piece's first byte and an end label after its last, so that an edit inside moves them; what
// lies between the pieces is in no piece, and the labels there are names of their addresses.

#include "SourcePlan.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The state with the marks that keep every item inside its piece: the bytes between the pieces,
// and the first byte of an instruction or a word that would run past its piece's last byte, are
// byte marks. Null where nothing changes.
std::unique_ptr<ProgramState> SegmentsAsItems(const ProgramState &state, const std::vector<SourceSegment> &segments);

// Each piece's first item takes a label, which its header names.
void LabelSegmentStarts(SourcePlan &plan, const std::vector<SourceSegment> &segments);

// The items of a piece: from the first index up to the second.
std::pair<std::size_t, std::size_t> SegmentItems(const SourcePlan &plan, const SourceSegment &segment);

// The labels of the items between the pieces, each defined as its address, after the header.
void PutBetweenSegments(const SourcePlan &plan, const std::vector<SourceSegment> &segments, std::string &text);

// The lines before the `number`th piece's items (from 1): its header's words and the opening of
// its block; and after them: its end label, the range's end label where the piece ends the
// range and the plan wants it, and the block's closing, where the file goes on at `fileAfter`.
void PutSegmentOpen(const SourcePlan &plan, const SourceSegment &segment, int number, std::string &text);
void PutSegmentClose(const SourcePlan &plan, const SourceSegment &segment, int number, std::size_t fileAfter,
                     std::string &text);

// The bytes the piece takes in the file, its header's included.
std::size_t SegmentFileBytes(const SourceSegment &segment);
