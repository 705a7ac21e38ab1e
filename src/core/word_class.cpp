/*
 * Sorts a byte into word, blank or other for word movement.
 */
#include "word_class.h"

namespace segvane::core {

namespace {

// Bytes above 0x7F that count as letters: the ones listed, plus every byte from 0xC0 up except
// 0xD7 and 0xF7.
bool IsWindows1252Letter(unsigned char byte) {
    switch (byte) {
        case 0x83:
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xAA:
        case 0xB5:
        case 0xBA:
            return true;
        default:
            return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
    }
}

}  // namespace

WordClass ClassOfByte(unsigned char byte) {
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z') || byte == '_' || IsWindows1252Letter(byte)) {
        return WordClass::Word;
    }
    // Only space and tab are blank; CR, LF and every other byte fall to other.
    if (byte == ' ' || byte == '\t') return WordClass::Blank;
    return WordClass::Other;
}

}  // namespace segvane::core
