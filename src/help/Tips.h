#pragma once

#include <QString>

#include <functional>

namespace help {

inline constexpr int TipCount = 24;

// The tip of that number, 1 to TipCount; an empty text for any other number.
QString TipText(int number);

// Which tip the tip window shows: a random one first, then each following one, 24 wrapping to 1.
class TipChooser {
public:
    // random(bound) gives a whole number from 0 to bound - 1 with equal chances; a value outside
    // that range is taken modulo the bound, so a faulty source still gives a tip.
    using RandomSource = std::function<int(int bound)>;

    explicit TipChooser(RandomSource random);

    // Picks the first tip at random and returns its number.
    int first();
    // Moves to the next tip and returns its number.
    int next();
    int current() const { return current_; }

private:
    RandomSource random_;
    int current_ = 1;
};

// Random numbers from the process's generator, seeded by the system.
TipChooser::RandomSource SystemRandom();

} // namespace help
