// SHA-256: the FIPS 180-4 examples, messages whose padding falls on
// either side of a block boundary, and the same digests when the message
// is fed in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/fardel-sfx/read/sha256.h"

namespace {

// Both tests run over one table of messages and expected hex digests. The first hashes a message
// whole through Sha256Hex; the second calls Sha256Start once, Sha256Add for each piece in order,
// then Sha256Finish. Both compare with the table, not with each other, so neither result rests on
// the other.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// n bytes 0, 1, 2, ... 250, 0, 1, ...
std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  // The longest message made here has 120 bytes, short of the first wrap at 251, so its bytes all
  // differ and a dropped or swapped one changes the input.
  for (size_t index = 0; index < n; ++index) bytes[index] = uint8_t(index % 251);
  return bytes;
}

struct Vector {
  const char* what;
  std::vector<uint8_t> message;
  const char* digest;
};

const std::vector<Vector>& Vectors() {
  // Built on the first call and shared by both tests. 119 and 120 repeat the 55 and 56 edge one
  // block later, since 119 = 64 + 55.
  static const std::vector<Vector> vectors = {
      {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"448 bits", Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"896 bits",
       Bytes("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
             "nopqrstu"),
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {"a million a", std::vector<uint8_t>(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // 55 bytes leave room for the 1 bit and the length; 56 do not.
      {"55 bytes", Counting(55), "463eb28e72f82e0a96c0a4cc53690c571281131f672aa229e0d45ae59b598b59"},
      {"56 bytes", Counting(56), "da2ae4d6b36748f2a318f23e7ab1dfdf45acdc9d049bd80e59de82a60895f562"},
      {"63 bytes", Counting(63), "29af2686fd53374a36b0846694cc342177e428d1647515f078784d69cdb9e488"},
      {"64 bytes", Counting(64), "fdeab9acf3710362bd2658cdc9a29e8f9c757fcf9811603a8c447cd1d9151108"},
      {"65 bytes", Counting(65), "4bfd2c8b6f1eec7a2afeb48b934ee4b2694182027e6d0fc075074f2fabb31781"},
      {"119 bytes", Counting(119), "da18797ed7c3a777f0847f429724a2d8cd5138e6ed2895c3fa1a6d39d18f7ec6"},
      {"120 bytes", Counting(120), "f52b23db1fbb6ded89ef42a23ce0c8922c45f25c50b568a93bf1c075420bbb7c"},
  };
  return vectors;
}

TEST(Sha256, KnownDigests) {
  for (const Vector& v : Vectors()) EXPECT_EQ(Sha256Hex(v.message), v.digest) << v.what;
}

TEST(Sha256, PiecesGiveTheSameDigest) {
  for (const Vector& v : Vectors()) {
    // 63 leaves a block one byte short, so the next piece must be split; 65 fills a block and
    // leaves one byte over.
    for (size_t piece : {size_t(1), size_t(7), SHA256_BLOCK_SIZE - 1, SHA256_BLOCK_SIZE + 1}) {
      Sha256 hash;
      Sha256Start(&hash);
      // For the empty message the loop does not run, so Sha256Finish follows Sha256Start directly.
      for (size_t at = 0; at < v.message.size(); at += piece) {
        Sha256Add(&hash, v.message.data() + at, std::min(piece, v.message.size() - at));
      }
      EXPECT_EQ(Sha256Finish(&hash), v.digest) << v.what << " in pieces of " << piece;
    }
  }
}

}  // namespace
