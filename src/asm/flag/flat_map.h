// The flag table's maps: records kept back to back in one arena, and an
// open-addressing index over them built a batch at a time, so that a table
// of 100,000 flags loads with no heap block per entry, its index sized once
// and its slots fetched ahead of use.
//
//   assembler::flatMap<std::string_view> names;
//   names.Append("blocked", "9");
//   names.Append("blocked", "10");  // replaces the first once indexed
//   names.Index();
//   std::optional<std::string_view> v = names.Find("blocked");  // "10"
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace assembler {

// Key is a text or an unsigned 32-bit number.
//
// An arena record is a live byte (0 once a later record has its key), the
// key (a length and its bytes, or the number's 4 bytes), then the value's
// length and bytes; lengths are base-128 varints. A slot holds the top 24
// bits of the key's hash and the record's offset plus one (0 is empty).
template <typename Key>
requires std::same_as<Key, std::string_view> || std::same_as<Key, std::uint32_t>
class flatMap {
  static constexpr bool kTextKey = std::is_same_v<Key, std::string_view>;
  static constexpr std::uint64_t kOffsetBits = 40;
  static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;

 public:
  using value_type = std::pair<Key, std::string_view>;

  // The number of keys indexed.
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0 && pending_ == 0; }

  // Adds a record, which Find sees after the next Index; there a later
  // record for a key replaces the earlier one.
  void Append(Key key, std::string_view value) {
    append(key, value);
    ++pending_;
  }

  // Makes every appended record findable. The slots are sized once for the
  // whole batch, and each is fetched a few records before it is written, so
  // that indexing costs little more than reading the records.
  void Index() {
    if (pending_ == 0) return;
    std::size_t want = slots_.empty() ? 16 : slots_.size();
    while (want * 7 < (size_ + pending_) * 8) want *= 2;
    if (want > slots_.size()) rehash(want);

    struct item {
      std::uint64_t hash;
      std::size_t at;
      Key key;
    };
    constexpr std::size_t kAhead = 8;
    item ahead[kAhead];
    std::size_t first = 0, count = 0;
    std::size_t at = indexed_;
    while (at < arena_.size() || count > 0) {
      if (at < arena_.size() && count < kAhead) {
        auto [entry, next] = recordAt(at);
        std::uint64_t hash = hashOf(entry.first);
        __builtin_prefetch(&slots_[hash & mask()], 1);
        ahead[(first + count) % kAhead] = {hash, at, entry.first};
        ++count;
        at = next;
        continue;
      }
      const item& it = ahead[first];
      place(it.hash, it.at, it.key);
      first = (first + 1) % kAhead;
      --count;
    }
    indexed_ = arena_.size();
    pending_ = 0;
  }

  // The value indexed for `key`; a view valid until the map is next changed.
  std::optional<std::string_view> Find(Key key) const {
    if (slots_.empty()) return std::nullopt;
    std::uint64_t hash = hashOf(key);
    for (std::size_t i = hash & mask(); slots_[i] != 0; i = (i + 1) & mask()) {
      std::size_t at = 0;
      if (matches(slots_[i], hash, key, at)) return readText(at);
    }
    return std::nullopt;
  }

  // Where the record indexed for `key` is kept: a number that stands for
  // its key and value together (Entry) until the map is next changed.
  std::optional<std::size_t> FindEntry(Key key) const {
    if (slots_.empty()) return std::nullopt;
    std::uint64_t hash = hashOf(key);
    for (std::size_t i = hash & mask(); slots_[i] != 0; i = (i + 1) & mask()) {
      std::size_t at = 0;
      if (matches(slots_[i], hash, key, at)) return offsetOf(slots_[i]);
    }
    return std::nullopt;
  }
  value_type Entry(std::size_t at) const { return recordAt(at).first; }

  // Room for `bytes` more of records without moving the arena; room that
  // goes unused is never touched, so it costs address space only.
  void Reserve(std::size_t bytes) { arena_.reserve(arena_.size() + bytes); }

  // The indexed entries, in the order their values were last stored.
  class iterator {
   public:
    iterator(const flatMap* map, std::size_t at) : map_(map), at_(at) { skipDead(); }
    value_type operator*() const { return map_->recordAt(at_).first; }
    iterator& operator++() {
      at_ = map_->recordAt(at_).second;
      skipDead();
      return *this;
    }
    bool operator==(const iterator&) const = default;

   private:
    void skipDead() {
      while (at_ < map_->indexed_ && map_->arena_[at_] == 0) at_ = map_->recordAt(at_).second;
    }
    const flatMap* map_;
    std::size_t at_;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, indexed_); }

 private:
  static std::uint64_t hashOf(Key key) {
    std::uint64_t h;
    if constexpr (kTextKey) {
      // Eight bytes at a time: flag names are short.
      constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ULL;
      h = key.size() * kMul;
      std::size_t at = 0;
      for (; key.size() - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + at, sizeof word);
        h = (std::rotl(h, 23) ^ word) * kMul;
      }
      if (at < key.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + at, key.size() - at);
        h = (std::rotl(h, 23) ^ word) * kMul;
      }
    } else {
      h = key;
    }
    // Spread every input bit over the top bits, which slots keep as a tag,
    // and the low bits, which pick the slot.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
  }
  // An arena past 2^40 bytes would need more memory than a process gets.
  static std::uint64_t slotOf(std::uint64_t hash, std::size_t offset) {
    return (hash & ~kOffsetMask) | (static_cast<std::uint64_t>(offset) + 1);
  }
  static std::size_t offsetOf(std::uint64_t slot) {
    return static_cast<std::size_t>((slot & kOffsetMask) - 1);
  }
  std::size_t mask() const { return slots_.size() - 1; }

  // Whether the slot's record has `key`; if so, `at` is where its value begins.
  bool matches(std::uint64_t slot, std::uint64_t hash, Key key, std::size_t& at) const {
    if (((slot ^ hash) & ~kOffsetMask) != 0) return false;
    at = offsetOf(slot) + 1;
    if constexpr (kTextKey) {
      std::string_view stored = readText(at);
      if (stored != key) return false;
      at += stored.size();
    } else {
      std::uint32_t stored;
      std::memcpy(&stored, arena_.data() + at, sizeof stored);
      if (stored != key) return false;
      at += sizeof stored;
    }
    return true;
  }

  // Points the key's slot at the record at `at`, retiring an older record.
  void place(std::uint64_t hash, std::size_t at, Key key) {
    std::size_t i = hash & mask();
    for (; slots_[i] != 0; i = (i + 1) & mask()) {
      std::size_t valueAt = 0;
      if (!matches(slots_[i], hash, key, valueAt)) continue;
      arena_[offsetOf(slots_[i])] = 0;
      slots_[i] = slotOf(hash, at);
      return;
    }
    slots_[i] = slotOf(hash, at);
    ++size_;
  }

  void rehash(std::size_t count) {
    std::vector<std::uint64_t> old(count, 0);
    old.swap(slots_);
    for (std::uint64_t slot : old) {
      if (slot == 0) continue;
      std::size_t at = offsetOf(slot);
      std::size_t i = hashOf(recordAt(at).first.first) & mask();
      while (slots_[i] != 0) i = (i + 1) & mask();
      slots_[i] = slot;
    }
  }

  // Appends a record in one resize of the arena.
  void append(Key key, std::string_view value) {
    std::size_t keyBytes = sizeof key;
    if constexpr (kTextKey) keyBytes = lengthSize(key.size()) + key.size();
    std::size_t at = arena_.size();
    arena_.resize(at + 1 + keyBytes + lengthSize(value.size()) + value.size());
    char* out = arena_.data() + at;
    *out++ = 1;
    if constexpr (kTextKey) {
      out = putText(out, key);
    } else {
      std::memcpy(out, &key, sizeof key);
      out += sizeof key;
    }
    putText(out, value);
  }

  static std::size_t lengthSize(std::size_t n) {
    std::size_t bytes = 1;
    for (; n >= 0x80; n >>= 7) ++bytes;
    return bytes;
  }
  static char* putText(char* out, std::string_view text) {
    std::size_t n = text.size();
    for (; n >= 0x80; n >>= 7) *out++ = static_cast<char>(n | 0x80);
    *out++ = static_cast<char>(n);
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  // The length-prefixed text at `at`; `at` moves past the length.
  std::string_view readText(std::size_t& at) const {
    std::size_t n = 0;
    for (unsigned shift = 0;; shift += 7) {
      auto byte = static_cast<unsigned char>(arena_[at++]);
      n |= static_cast<std::size_t>(byte & 0x7f) << shift;
      if (byte < 0x80) break;
    }
    return std::string_view(arena_.data() + at, n);
  }

  // The entry of the record at `at` and where the next record begins.
  std::pair<value_type, std::size_t> recordAt(std::size_t at) const {
    ++at;  // the live byte
    Key key;
    if constexpr (kTextKey) {
      key = readText(at);
      at += key.size();
    } else {
      std::memcpy(&key, arena_.data() + at, sizeof key);
      at += sizeof key;
    }
    std::string_view value = readText(at);
    return {{key, value}, at + value.size()};
  }

  std::string arena_;
  std::vector<std::uint64_t> slots_;  // a power of two, at most seven eighths full
  std::size_t size_ = 0;
  std::size_t indexed_ = 0;  // the arena up to here is indexed
  std::size_t pending_ = 0;  // records after that
};

}  // namespace assembler
