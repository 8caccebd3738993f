"""Texts the stub shows, as the e2e cases expect them word for word."""

DEFAULT_TITLE = "Fardel Self-Extractor"
HEADER_CORRUPT = ("Fardel Self-Extractor header corrupt.  Possible cause:  "
                  "bad disk or file transfer error")
INCOMPLETE = "This is an incomplete self-extractor;\nplease re-create the file and try again."
ZIP_DAMAGED = ("Zip file is damaged, truncated, or has been changed since it was created.   "
               "If you downloaded this file, try downloading again.")
ZIP64_UNSUPPORTED = ("This Zip file uses ZIP64 extensions, which this self-extractor does not support.  "
                     "Use another Zip utility.")

# The main dialog and its boxes.
INTRODUCTION = "To unzip all files in {} to the specified folder press the Unzip button."
THIS_FILE = "this self-extractor file"
SETUP_TITLE = "Setup"
NO_FOLDER = "No folder specified."
FILES_UNZIPPED = "{} file(s) unzipped successfully"
UNZIPPING = "Unzipping {}"
UNZIP_ABORTED = "Unzip Aborted"
OVERWRITE = "File {} already exists.  Overwrite file?"
ABORT_QUESTION = "Abort unzip operation?"
HELP = ("To unzip all files in {} press the \"Unzip\" button. Files will be unzipped to the "
        "folder specified in the \"Unzip To Folder\" field. This folder will be created if it "
        "does not exist.\n\nYou can also unzip this file with a standard zip utility like "
        "Fardel or PKUNZIP.")
ABOUT = ("Fardel Self-Extractor\n\nThis file was made with the Fardel self-extractor. It holds "
         "a Zip archive together with a small program that unpacks the archive into the folder "
         "of your choice, so that no other software is needed to open it.\n\nPress Unzip to "
         "unpack the files right now, or press Help to learn more.")
ARCHIVER_MISSING = (
    "Fardel not found on your system.\n\nFardel is a file archiver for Windows. It packs files "
    "and folders into standard Zip archives, unpacks them again, tests them for damage, and can "
    "turn an archive into a self-extracting file such as this one.\n\nTo use the Run Fardel "
    "button, install Fardel first. Copies of Fardel can be had from the same place as this "
    "file, from the software distributor who supplied it, or from a friend or a colleague who "
    "already uses it. Once Fardel is installed, press Run Fardel again to open this file with "
    "it.")
# Failures of an unpacking run.
NO_PASSWORD = "No password specified"
WRONG_PASSWORD = "Incorrect password specified"
CANNOT_CREATE = "Can't create output file: {}"
UNSUPPORTED_METHOD = "Unsupported compression method"
BAD_CRC = ("ZIP damaged: file {}: Bad CRC {:08x} (should be {:08x}).  Possible cause: file "
           "transfer error.")
UNUSABLE_NAME = ("Cannot unzip \"{}\": its name is not valid UTF-8, or has characters that the "
                 "code page of this system lacks.")
# Disks of a spanned set.
INSERT_DISK = "Please insert disk {} in drive {}."
DISK_UNLABELLED = ("The disk in the drive appears to be\nmissing or has an incorrect label.\n"
                   "Insert disk number {}.")
# The password prompt.
PASSWORD_TITLE = "Fardel Self-Extractor - Password"
