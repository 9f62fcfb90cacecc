// TSet<E>: a small set of enumeration values, the C++ form of a Pascal set.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

template <typename E, std::size_t N = 64>
class TSet {
public:
    constexpr TSet() = default;
    TSet(std::initializer_list<E> items) { for (E e : items) Include(e); }

    bool Contains(E e) const { return bits_.test(Index(e)); }
    TSet& Include(E e) { bits_.set(Index(e)); return *this; }
    TSet& Exclude(E e) { bits_.reset(Index(e)); return *this; }
    bool Empty() const { return bits_.none(); }
    std::size_t Count() const { return bits_.count(); }
    void Clear() { bits_.reset(); }

    TSet operator+(const TSet& o) const { TSet r; r.bits_ = bits_ | o.bits_; return r; }
    TSet operator-(const TSet& o) const { TSet r; r.bits_ = bits_ & ~o.bits_; return r; }
    TSet operator*(const TSet& o) const { TSet r; r.bits_ = bits_ & o.bits_; return r; }
    TSet& operator+=(const TSet& o) { bits_ |= o.bits_; return *this; }
    TSet& operator-=(const TSet& o) { bits_ &= ~o.bits_; return *this; }
    TSet& operator*=(const TSet& o) { bits_ &= o.bits_; return *this; }
    bool operator==(const TSet& o) const { return bits_ == o.bits_; }
    bool operator!=(const TSet& o) const { return bits_ != o.bits_; }
    // a <= b: every member of a is in b.
    bool operator<=(const TSet& o) const { return (bits_ & ~o.bits_).none(); }
    bool operator>=(const TSet& o) const { return o <= *this; }

    // The set as an integer, bit i for the value i (for stored numbers such as style sets).
    uint64_t ToBits() const { return bits_.to_ullong(); }
    static TSet FromBits(uint64_t v) {
        TSet r;
        for (std::size_t i = 0; i < N && i < 64; ++i)
            if (v & (uint64_t(1) << i)) r.bits_.set(i);
        return r;
    }

private:
    static std::size_t Index(E e) { return static_cast<std::size_t>(e); }
    std::bitset<N> bits_;
};
