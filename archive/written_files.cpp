// The keys of the files a run has written (see written_files.h): a table
// of chains, each key stored once, whole, behind its link and its hash in
// blocks of WRITTEN_BLOCK_SIZE bytes that are only ever added to. A key of
// a few dozen bytes costs its length and 12 bytes; the table itself costs
// 4 KB once the first file is written. No memory: the run ends as it does
// for any other block it cannot have.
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

constexpr uint32_t CHAIN_COUNT = 1024;   // a power of two: the hash's low bits pick the chain
constexpr uint32_t WRITTEN_BLOCK_SIZE = 32768;
constexpr uint32_t KEY_HEADER_SIZE = offsetof(WrittenKey, key);
// Each block starts with the link to the block before it.
constexpr uint32_t BLOCK_LINK_SIZE = sizeof(void*);
static_assert(BLOCK_LINK_SIZE % alignof(WrittenKey) == 0, "the first key of a block is aligned");
static_assert(BLOCK_LINK_SIZE + KEY_HEADER_SIZE + SameFileKeyCapacity(OUTPUT_PATH_SIZE) <= WRITTEN_BLOCK_SIZE,
              "the longest key fits a fresh block");

WrittenKey** Chains;       // CHAIN_COUNT heads, or null before the first file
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

}  // namespace

bool WrittenBefore(const char* key) {
  if (Chains == nullptr) return false;
  uint32_t hash = HashOf(key);
  for (WrittenKey* known = Chains[hash & (CHAIN_COUNT - 1)]; known != nullptr; known = known->next) {
    if (known->hash == hash && CompareText(known->key, key) == 0) return true;
  }
  return false;
}

void RememberWritten(const char* key) {
  if (Chains == nullptr) Chains = static_cast<WrittenKey**>(Allocate(CHAIN_COUNT * sizeof(WrittenKey*)));
  uint32_t length = TextLength(key);
  WrittenKey* entry = TakeRoom(KEY_HEADER_SIZE + length + 1);
  entry->hash = HashOf(key);
  CopyText(entry->key, key, length + 1);
  WrittenKey** chain = &Chains[entry->hash & (CHAIN_COUNT - 1)];
  entry->next = *chain;
  *chain = entry;
}

void ForgetWrittenFiles() {
  while (CurrentBlock != nullptr) {
    uint8_t* before = *reinterpret_cast<uint8_t**>(CurrentBlock);
    PlatformLocalFree(CurrentBlock);
    CurrentBlock = before;
  }
  if (Chains != nullptr) PlatformLocalFree(Chains);
  Chains = nullptr;
}
