// Storage of the process settings (declared, with meaning and owner, in
// process_state.h) and the fixed texts kept outside the
// message table because they are needed before it exists or beside it.
#include "common/process_state.h"

InstanceHandle ProgramInstance = nullptr;
CursorHandle WaitCursor = nullptr;
CursorHandle ArrowCursor = nullptr;
ModuleHandle ShellModule = nullptr;
void* ShellBrowseForFolder = nullptr;
void* ShellGetPathFromIdList = nullptr;

char* CustomTitle = nullptr;
char* InfoText = nullptr;
char* MessageBuffer = nullptr;
char ArchivePath[FOLDER_CAPACITY];
char UnzipFolder[FOLDER_CAPACITY];
char* StartupMessage = nullptr;

uint32_t NewShell = 0;
uint32_t OverwriteDefault = 0;
uint32_t AutoMode = 0;
WindowHandle MainWindow = nullptr;

const char DefaultTitle[] = "Fardel Self-Extractor";
const char HeaderCorruptText[] =
    "Fardel Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";
const char NotEnoughMemoryText[] = "not enough memory";
const char NoMemoryForResourcesText[] = "no memory for resources";

