// The constant tables of the deflate format (RFC 1951 section 3.2.5 and
// 3.2.7), shared by the block decoders and the table builder.
#include "inflate/inflater.h"

// Length symbols 257..285; 286 and 287 exist only in the fixed code, and
// the extra-bit count OP_INVALID turns them into invalid entries.
const uint16_t LengthBase[LENGTH_SYMBOL_COUNT] = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
    35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
const uint8_t LengthExtra[LENGTH_SYMBOL_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
    3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, OP_INVALID, OP_INVALID};

// Distance symbols 0..29; 30 and 31 exist only in the fixed code, and
// OP_INVALID turns them into invalid entries.
const uint16_t DistBase[FIXED_DIST_CODES] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129, 193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 0, 0};
const uint8_t DistExtra[FIXED_DIST_CODES] = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4,  4,  5,  5,  6,          6,
    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, OP_INVALID, OP_INVALID};

const uint8_t CodeLengthOrder[CODE_LENGTH_CODES] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
