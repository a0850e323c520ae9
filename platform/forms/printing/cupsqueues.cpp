#include "platform/forms/printing/cupsqueues.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>

#include "platform/gdi/devmode.h"

namespace {

// How long a request waits for the scheduler to go on before it gives up, in seconds. A scheduler
// that hangs still has its socket take connections, and the print library would wait for its
// answer for good: the program would freeze on its first look at the printers. Handing a job over
// may wait longer for a scheduler busy with other work.
constexpr double ListingWait = 5;
constexpr double SubmittingWait = 15;

int GiveUp(http_t*, void*) {
  return 0;
}

// A connection to the scheduler the user's settings name (CUPS_SERVER, client.conf), or null.
http_t* Connect(double Wait) {
  http_t* Http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
  if (Http) httpSetTimeout(Http, Wait, GiveUp, nullptr);
  return Http;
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
  // The paper the user set for the queue comes first. Without one the library's own default
  // answers letter whatever the printer takes, so the printer's default is read from its
  // attributes, and the library's answer is the last resort.
  TCupsMedia Media;
  cups_size_t Default{};
  bool Known = false;
  if (cupsGetOption("media", Dest->num_options, Dest->options))
    Known = cupsGetDestMediaDefault(Http, Dest, Info, CUPS_MEDIA_FLAGS_DEFAULT, &Default);
  if (!Known && CupsDefaultMedia(cupsFindDestDefault(Http, Dest, Info, "media-col"),
                                 cupsFindDestDefault(Http, Dest, Info, "media"), Media)) {
    Known = true;
  } else if (Known || cupsGetDestMediaDefault(Http, Dest, Info, CUPS_MEDIA_FLAGS_DEFAULT, &Default)) {
    Known = true;
    Media.Width = Default.width;
    Media.Length = Default.length;
    Media.Left = Default.left;
    Media.Top = Default.top;
  }
  if (Known) {
    if (const TPaperSize* Paper = PaperSizeOfDimensions(Media.Width / 10, Media.Length / 10))
      Queue.DefaultPaper = Paper->Code;
    Queue.MarginLeft = Media.Left;
    Queue.MarginTop = Media.Top;
  }
  cupsFreeDestInfo(Info);
}

}  // namespace

bool CupsDefaultMedia(ipp_attribute_t* MediaColDefault, ipp_attribute_t* MediaDefault, TCupsMedia& Media) {
  if (MediaColDefault && ippGetValueTag(MediaColDefault) == IPP_TAG_BEGIN_COLLECTION) {
    ipp_t* Collection = ippGetCollection(MediaColDefault, 0);
    ipp_attribute_t* Size = ippFindAttribute(Collection, "media-size", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* Dimensions = Size ? ippGetCollection(Size, 0) : nullptr;
    ipp_attribute_t* Width = ippFindAttribute(Dimensions, "x-dimension", IPP_TAG_INTEGER);
    ipp_attribute_t* Length = ippFindAttribute(Dimensions, "y-dimension", IPP_TAG_INTEGER);
    if (Width && Length && ippGetInteger(Width, 0) > 0 && ippGetInteger(Length, 0) > 0) {
      const auto Margin = [Collection](const char* Name) {
        ipp_attribute_t* Value = ippFindAttribute(Collection, Name, IPP_TAG_INTEGER);
        return Value ? std::max(ippGetInteger(Value, 0), 0) : 0;
      };
      Media.Width = ippGetInteger(Width, 0);
      Media.Length = ippGetInteger(Length, 0);
      Media.Left = Margin("media-left-margin");
      Media.Top = Margin("media-top-margin");
      return true;
    }
  }
  // A name tells the size only; the unprintable margins of that paper are not known.
  const char* Name = MediaDefault ? ippGetString(MediaDefault, 0, nullptr) : nullptr;
  pwg_media_t* Paper = Name ? pwgMediaForPWG(Name) : nullptr;
  if (!Paper && Name) Paper = pwgMediaForLegacy(Name);
  if (!Paper || Paper->width <= 0 || Paper->length <= 0) return false;
  Media = TCupsMedia{Paper->width, Paper->length, 0, 0};
  return true;
}

std::vector<TCupsQueue> CupsQueues() {
  std::vector<TCupsQueue> Queues;
  http_t* Http = Connect(ListingWait);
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
  http_t* Http = Connect(SubmittingWait);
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
  // The job goes over this connection alone: the library's own print call looks the queue up again
  // over a connection of its own, which would wait for a hung scheduler for good.
  char Uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, Uri, sizeof Uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", Job.Queue.c_str());
  ipp_t* Request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri);
  ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (!Job.Title.empty())
    ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, Job.Title.c_str());
  ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
  cupsEncodeOptions2(Request, Count, Options, IPP_TAG_OPERATION);
  cupsEncodeOptions2(Request, Count, Options, IPP_TAG_JOB);
  cupsFreeOptions(Count, Options);
  const std::string Resource = std::string("/printers/") + Job.Queue;
  ipp_t* Response = cupsDoFileRequest(Http, Request, Resource.c_str(), Job.File.c_str());
  int Id = 0;
  if (Response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING)
    if (ipp_attribute_t* Number = ippFindAttribute(Response, "job-id", IPP_TAG_INTEGER))
      Id = ippGetInteger(Number, 0);
  ippDelete(Response);
  if (Id == 0) {
    const char* Why = cupsLastErrorString();
    Error = Why && *Why ? Why : "The print service refused the job";
  }
  httpClose(Http);
  return Id;
}
