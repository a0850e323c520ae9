/*
 * Both default methods hand the buffer straight to the stream and return the byte count the stream
 * reports.
 */
#include "platform/richedit/conversion.h"

KORCAM_REGISTER_CLASS(TConversion)

int TConversion::ConvertReadStream(TStream& Stream, char* Buffer, int BufSize) {
  return Stream.Read(Buffer, BufSize);
}

int TConversion::ConvertWriteStream(TStream& Stream, const char* Buffer, int BufSize) {
  return Stream.Write(Buffer, BufSize);
}
