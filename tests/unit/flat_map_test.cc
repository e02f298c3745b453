#include "asm/flag/flat_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A model of the map: each key's value and when it was last stored.
template <typename Key>
struct Model {
  std::map<Key, std::pair<std::size_t, std::string>> values;
  std::size_t stored = 0;

  void Store(Key key, std::string value) { values[key] = {stored++, std::move(value)}; }
  // The entries in the order their values were last stored.
  std::vector<std::pair<Key, std::string>> Entries() const {
    std::map<std::size_t, std::pair<Key, std::string>> byTime;
    for (const auto& [key, v] : values) byTime.emplace(v.first, std::pair(key, v.second));
    std::vector<std::pair<Key, std::string>> out;
    for (auto& [when, entry] : byTime) out.push_back(entry);
    return out;
  }
};

template <typename Key>
void ExpectSame(const assembler::flatMap<Key>& map, const Model<Key>& model,
                const std::vector<Key>& absent) {
  const std::vector<std::pair<Key, std::string>> entries = model.Entries();
  ASSERT_EQ(map.size(), entries.size());
  std::vector<std::pair<Key, std::string>> seen;
  for (auto [key, value] : map) seen.emplace_back(key, std::string(value));
  EXPECT_EQ(seen, entries);
  for (const auto& [key, value] : entries) {
    std::optional<std::string_view> found = map.Find(key);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, value);
  }
  for (const Key& key : absent) EXPECT_FALSE(map.Find(key).has_value());
}

// Keys of every length class the records and the hash treat apart: empty,
// under and over one 8-byte word, prefixes of each other, a NUL inside, and
// lengths that take one, two and three bytes to write.
std::vector<std::string> TextKeys() {
  std::vector<std::string> keys = {"",
                                   "a",
                                   "ab",
                                   "abcdefg",
                                   "abcdefgh",
                                   "abcdefghi",
                                   std::string("a\0b", 3),
                                   std::string("a\0c", 3)};
  for (std::size_t n : {127u, 128u, 129u, 16383u, 16384u, 20000u}) {
    keys.emplace_back(n, 'k');
    std::string other(n, 'k');
    other.back() = 'l';  // differs only in its last byte
    keys.push_back(other);
  }
  return keys;
}

TEST(FlatMap, TextKeysOfEveryLengthAcrossBatches) {
  const std::vector<std::string> keys = TextKeys();
  assembler::flatMap<std::string_view> map;
  Model<std::string_view> model;
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.Find("a").has_value());
  // Each batch stores every other key again with a new value, among them
  // one stored twice in the batch: the later record wins.
  for (int batch = 0; batch < 3; ++batch) {
    for (std::size_t i = static_cast<std::size_t>(batch % 2); i < keys.size(); i += 2) {
      const std::string value = std::to_string(batch) + ":" + std::string(i * 37, 'v');
      map.Append(keys[i], "first " + value);
      model.Store(keys[i], "first " + value);
      if (i == 2) {
        map.Append(keys[i], value);
        model.Store(keys[i], value);
      }
    }
    EXPECT_EQ(map.Find(keys[0]).has_value(), batch > 0);  // not before Index
    map.Index();
    SCOPED_TRACE(batch);
    ExpectSame(map, model, {"abc", "abcdefgj", std::string(20001, 'k'), std::string(128, 'j')});
  }
}

// Enough keys for long probe runs and several regrowths of the index, a
// batch at a time, with values replaced at random.
TEST(FlatMap, ManyKeysThroughRegrowthAndReplacement) {
  std::mt19937 random(7);
  assembler::flatMap<std::uint32_t> numbers;
  Model<std::uint32_t> numberModel;
  assembler::flatMap<std::string_view> names;
  Model<std::string_view> nameModel;
  std::vector<std::uint32_t> keys;
  std::deque<std::string> nameStore;  // the names' views stay valid
  for (std::size_t batch : {1u, 15u, 16u, 100u, 5000u, 30000u}) {
    for (std::size_t i = 0; i < batch; ++i) {
      // Keys whose low twelve bits are all zero, and repeats.
      const std::uint32_t key = (random() % 4 == 0 && !keys.empty())
                                    ? keys[random() % keys.size()]
                                    : static_cast<std::uint32_t>(random() % 60000) << 12;
      keys.push_back(key);
      const std::string value = std::to_string(random());
      numbers.Append(key, value);
      numberModel.Store(key, value);
      nameStore.push_back("flag_" + std::to_string(key));
      names.Append(nameStore.back(), value);
      nameModel.Store(nameStore.back(), value);
    }
    numbers.Index();
    names.Index();
    SCOPED_TRACE(batch);
    ExpectSame(numbers, numberModel, {1u, 0xfffff000u});
    ExpectSame(names, nameModel, {"flag_1", "flag_"});
  }
}

}  // namespace
