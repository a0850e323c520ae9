#include "platform/forms/printing/cupsqueues.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <sys/socket.h>

#include <string>

#include "platform/gdi/devmode.h"

namespace {

// A connection to the scheduler the user's settings name (CUPS_SERVER, client.conf), or null.
http_t* Connect() {
  return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
}

void ReadMedia(http_t* Http, cups_dest_t* Dest, TCupsQueue& Queue) {
  cups_dinfo_t* Info = cupsCopyDestInfo(Http, Dest);
  if (!Info) return;
  const int Count = cupsGetDestMediaCount(Http, Dest, Info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int Index = 0; Index < Count; ++Index) {
    cups_size_t Size{};
    if (!cupsGetDestMediaByIndex(Http, Dest, Info, Index, CUPS_MEDIA_FLAGS_DEFAULT, &Size)) continue;
    const TPaperSize* Paper = PaperSizeOfDimensions(Size.width / 10, Size.length / 10);
    if (!Paper) continue;
    bool Known = false;
    for (SHORT Code : Queue.Papers) Known = Known || Code == Paper->Code;
    if (!Known) Queue.Papers.push_back(Paper->Code);
  }
  cups_size_t Default{};
  if (cupsGetDestMediaDefault(Http, Dest, Info, CUPS_MEDIA_FLAGS_DEFAULT, &Default)) {
    if (const TPaperSize* Paper = PaperSizeOfDimensions(Default.width / 10, Default.length / 10))
      Queue.DefaultPaper = Paper->Code;
    Queue.MarginLeft = Default.left;
    Queue.MarginTop = Default.top;
  }
  cupsFreeDestInfo(Info);
}

}  // namespace

std::vector<TCupsQueue> CupsQueues() {
  std::vector<TCupsQueue> Queues;
  http_t* Http = Connect();
  if (!Http) return Queues;
  cups_dest_t* Dests = nullptr;
  const int Count = cupsGetDests2(Http, &Dests);
  for (int Index = 0; Index < Count; ++Index) {
    cups_dest_t& Dest = Dests[Index];
    // Instances are the same queue with other default options; the queue itself is listed.
    if (Dest.instance) continue;
    TCupsQueue Queue;
    Queue.Name = Dest.name;
    Queue.IsDefault = Dest.is_default != 0;
    const char* Uri = cupsGetOption("device-uri", Dest.num_options, Dest.options);
    if (!Uri) Uri = cupsGetOption("printer-uri-supported", Dest.num_options, Dest.options);
    Queue.Uri = Uri ? Uri : "";
    ReadMedia(Http, &Dest, Queue);
    Queues.push_back(std::move(Queue));
  }
  cupsFreeDests(Count, Dests);
  httpClose(Http);
  return Queues;
}

int CupsSubmit(const TCupsJob& Job, std::string& Error) {
  http_t* Http = Connect();
  if (!Http) {
    Error = "The print service does not answer";
    return 0;
  }
  cups_option_t* Options = nullptr;
  int Count = 0;
  Count = cupsAddOption("copies", std::to_string(Job.Copies > 0 ? Job.Copies : 1).c_str(), Count, &Options);
  if (Job.Copies > 1)
    Count = cupsAddOption(
        "multiple-document-handling",
        Job.Collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies", Count,
        &Options);
  if (Job.PaperWidth > 0 && Job.PaperHeight > 0)
    if (pwg_media_t* Media = pwgMediaForSize(Job.PaperWidth, Job.PaperHeight))
      Count = cupsAddOption("media", Media->pwg, Count, &Options);
  const int Id = cupsPrintFile2(Http, Job.Queue.c_str(), Job.File.c_str(), Job.Title.c_str(), Count, Options);
  if (Id == 0) Error = cupsLastErrorString() ? cupsLastErrorString() : "The print service refused the job";
  cupsFreeOptions(Count, Options);
  httpClose(Http);
  return Id;
}
