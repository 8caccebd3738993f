// Storage of the stream layer's shared state (declared, with the meaning
// and owner of each item, in stream_state.h). Kept in one place so that
// every part of the program, and every test, links against the same single
// instances.
#include "stream/stream_state.h"

FileHandle ArchiveFile = 0;
uint16_t CurrentVolume = 0;
uint32_t SpannedArchive = 0;
uint32_t ExeVolumes = 0;
uint8_t* InputBuffer = nullptr;
const uint8_t* InputCursor = nullptr;
int32_t InputAvailable = 0;

LocalHeaderRecord CurrentLocalHeader = {};
uint32_t EntryEncrypted = 0;
uint32_t DataDescriptorFlag = 0;
char CurrentFileName[OUTPUT_PATH_SIZE];
FileHandle OutputFile = 0;

uint8_t* StagingBuffer = nullptr;
uint8_t* OutputCursor = nullptr;
int32_t StagedCount = 0;
uint32_t InMemoryMode = 0;
uint32_t BytesDone = 0;
uint32_t LastMeterBytes = 0;
uint32_t MeterVisible = 0;

uint32_t Key0 = 0, Key1 = 0, Key2 = 0;
char* Password = nullptr;
