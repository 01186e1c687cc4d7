// A line of text built piece by piece into a caller's buffer: constant parts
// copied, numbers written without a trip through printf (the HUD's lines, the
// saved crew and variable lines).
// Bounded like snprintf: at most size - 1 bytes and a terminator are written,
// and Length() is the length the whole line would have.
#pragma once

class LineBuilder {
public:
    LineBuilder(char *buf, int size);

    LineBuilder &Text(const char *text, int length);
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
