// A line of text built piece by piece into a caller's buffer: constant parts
// copied, numbers written without a trip through printf (the HUD's lines, the
// saved crew and variable lines).
// Bounded like snprintf: at most size - 1 bytes and a terminator are written,
// and Length() is the length the whole line would have.
#pragma once

#include <string.h>

class LineBuilder {
public:
    LineBuilder(char *buf, int size) : buf_(buf), size_(size), length_(0) {
        if (size_ > 0) buf_[0] = '\0';
    }

    // Inline: most pieces are a few characters.
    LineBuilder &Text(const char *text, int length) {
        const int room = size_ - 1 - length_;  // bytes still free before the terminator
        if (room > 0 && length > 0) {
            const int n = length < room ? length : room;
            memcpy(buf_ + length_, text, (size_t)n);
            buf_[length_ + n] = '\0';
        }
        if (length > 0) length_ += length;
        return *this;
    }
    template <int N>
    LineBuilder &Text(const char (&literal)[N]) {
        return Text(literal, N - 1);
    }
    // As "%i".
    LineBuilder &Int(int value);
    // As "%02i".
    LineBuilder &Int2(int value);
    // As "%.2f", for every double (numbers from 0 to 1e6 written here, the
    // rest by snprintf).
    LineBuilder &Fixed2(double value);

    int Length() const { return length_; }

private:
    char *buf_;
    int size_;    // bytes of buf_, terminator included
    int length_;  // bytes of the whole line
};
