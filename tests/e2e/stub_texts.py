"""Texts the stub shows, as the e2e cases expect them word for word."""

DEFAULT_TITLE = "Fardel Self-Extractor"
HEADER_CORRUPT = ("Fardel Self-Extractor header corrupt.  Possible cause:  "
                  "bad disk or file transfer error")
INCOMPLETE = "This is an incomplete self-extractor;\nplease re-create the file and try again."
ZIP_DAMAGED = ("Zip file is damaged, truncated, or has been changed since it was created.   "
               "If you downloaded this file, try downloading again.")
