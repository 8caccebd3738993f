// The keys of the files a run has written (see written_files.h): a table
// of chains, each key stored once, whole, behind its link and its hash in
// blocks of WRITTEN_BLOCK_SIZE bytes that are only ever added to. A key of
// a few dozen bytes costs its length and 12 bytes; the table itself costs
// 4 KB once the first file is written. On the host, where a test of tens
// of thousands of members does little else per member than this lookup,
// the table grows fourfold whenever the keys average CHAIN_LOAD a chain;
// the stub, whose every byte counts and whose files each cost far more
// than a walk along a chain, keeps its first table. No memory for a key:
// the run ends as it does for any other block it cannot have; none for a
// larger table: the chains grow longer.
#include "archive/written_files.h"

#include <stddef.h>

#include "archive/archive_state.h"
#include "archive/same_file.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"

namespace {

struct WrittenKey {
  WrittenKey* next;   // the next key of the same chain
  uint32_t hash;
  char key[1];        // the key and its zero
};

// Powers of two: the hash's low bits pick the chain.
constexpr uint32_t FIRST_CHAIN_COUNT = 1024;
constexpr uint32_t CHAIN_GROWTH = 4;
constexpr uint32_t LAST_CHAIN_COUNT = 1u << 24;   // the largest table's size fits a 32-bit count of bytes
constexpr uint32_t CHAIN_LOAD = 4;                // keys a chain on average before the table grows
#if defined(_WIN32)
constexpr bool TABLE_GROWS = false;
#else
constexpr bool TABLE_GROWS = true;
#endif
constexpr uint32_t WRITTEN_BLOCK_SIZE = 32768;
constexpr uint32_t KEY_HEADER_SIZE = offsetof(WrittenKey, key);
// Each block starts with the link to the block before it.
constexpr uint32_t BLOCK_LINK_SIZE = sizeof(void*);
static_assert(BLOCK_LINK_SIZE % alignof(WrittenKey) == 0, "the first key of a block is aligned");
static_assert(BLOCK_LINK_SIZE + KEY_HEADER_SIZE + SameFileKeyCapacity(OUTPUT_PATH_SIZE) <= WRITTEN_BLOCK_SIZE,
              "the longest key fits a fresh block");

WrittenKey** Chains;       // ChainCount heads, or null before the first file
uint32_t ChainCount;       // where the table grows; else FIRST_CHAIN_COUNT always
uint32_t KeyCount;         // where the table grows
uint8_t* CurrentBlock;     // the block keys are added to; its first word links the one before
uint32_t BlockUsed;        // bytes of CurrentBlock taken

// FNV-1a: every byte moves the hash, and it costs one multiply a byte.
uint32_t HashOf(const char* key) {
  uint32_t hash = 2166136261u;
  for (; *key != 0; ++key) hash = (hash ^ static_cast<uint8_t>(*key)) * 16777619u;
  return hash;
}

void* Allocate(uint32_t size) {
  void* block = PlatformLocalAlloc(size);
  if (block == nullptr) FatalError(NotEnoughMemoryText);
  return block;
}

// Room for size bytes in the current block, or in a new one.
WrittenKey* TakeRoom(uint32_t size) {
  if (CurrentBlock == nullptr || BlockUsed + size > WRITTEN_BLOCK_SIZE) {
    uint8_t* block = static_cast<uint8_t*>(Allocate(WRITTEN_BLOCK_SIZE));
    *reinterpret_cast<uint8_t**>(block) = CurrentBlock;
    CurrentBlock = block;
    BlockUsed = BLOCK_LINK_SIZE;
  }
  WrittenKey* room = reinterpret_cast<WrittenKey*>(CurrentBlock + BlockUsed);
  // The next key's link stays aligned: to 4 bytes in the stub, to 8 where
  // a pointer takes 8 (the host build).
  constexpr uint32_t KEY_ALIGNMENT = alignof(WrittenKey);
  BlockUsed += (size + KEY_ALIGNMENT - 1) & ~(KEY_ALIGNMENT - 1);
  return room;
}

WrittenKey** ChainOf(WrittenKey** chains, uint32_t count, uint32_t hash) { return &chains[hash & (count - 1)]; }

WrittenKey** ChainOf(uint32_t hash) { return ChainOf(Chains, TABLE_GROWS ? ChainCount : FIRST_CHAIN_COUNT, hash); }

// Each key moves to the chain its hash picks in a table CHAIN_GROWTH
// times larger, when there is memory for one.
void GrowChains() {
  if (KeyCount < ChainCount * CHAIN_LOAD || ChainCount >= LAST_CHAIN_COUNT) return;
  uint32_t count = ChainCount * CHAIN_GROWTH;
  WrittenKey** chains = static_cast<WrittenKey**>(PlatformLocalAlloc(count * sizeof(WrittenKey*)));
  if (chains == nullptr) return;
  for (uint32_t chain = 0; chain < ChainCount; ++chain) {
    for (WrittenKey* known = Chains[chain]; known != nullptr;) {
      WrittenKey* next = known->next;
      WrittenKey** head = ChainOf(chains, count, known->hash);
      known->next = *head;
      *head = known;
      known = next;
    }
  }
  PlatformLocalFree(Chains);
  Chains = chains;
  ChainCount = count;
}

}  // namespace

bool WrittenBefore(const char* key) {
  if (Chains == nullptr) return false;
  uint32_t hash = HashOf(key);
  for (WrittenKey* known = *ChainOf(hash); known != nullptr; known = known->next) {
    if (known->hash == hash && CompareText(known->key, key) == 0) return true;
  }
  return false;
}

void RememberWritten(const char* key) {
  if (Chains == nullptr) {
    Chains = static_cast<WrittenKey**>(Allocate(FIRST_CHAIN_COUNT * sizeof(WrittenKey*)));
    if (TABLE_GROWS) ChainCount = FIRST_CHAIN_COUNT;
  }
  uint32_t length = TextLength(key);
  WrittenKey* entry = TakeRoom(KEY_HEADER_SIZE + length + 1);
  entry->hash = HashOf(key);
  CopyText(entry->key, key, length + 1);
  WrittenKey** chain = ChainOf(entry->hash);
  entry->next = *chain;
  *chain = entry;
  if (TABLE_GROWS) {
    ++KeyCount;
    GrowChains();
  }
}

void ForgetWrittenFiles() {
  while (CurrentBlock != nullptr) {
    uint8_t* before = *reinterpret_cast<uint8_t**>(CurrentBlock);
    PlatformLocalFree(CurrentBlock);
    CurrentBlock = before;
  }
  if (Chains != nullptr) PlatformLocalFree(Chains);
  Chains = nullptr;
  if (TABLE_GROWS) ChainCount = KeyCount = 0;
}
