#pragma once
// The system's print queues, as the print scheduler (CUPS) lists them, and handing a finished
// PDF file to one of them. Without a scheduler to ask there are no queues; nothing waits for one
// longer than a few seconds.

#include <string>
#include <vector>

#include "platform/rtl/wintypes.h"

struct TCupsQueue {
  std::string Name;
  std::string Uri;  // where the scheduler sends the jobs ("device-uri"), or the queue's own
  bool IsDefault = false;
  // The paper sizes it takes that have numbers (see devmode.h), its default one (0: none known)
  // and that paper's unprintable margins at the left and top, in hundredths of a millimetre.
  std::vector<SHORT> Papers;
  SHORT DefaultPaper = 0;
  int MarginLeft = 0;
  int MarginTop = 0;
};

std::vector<TCupsQueue> CupsQueues();

// The paper a queue prints on when the job names none, in hundredths of a millimetre, read from
// the printer's "media-col-default" value (a collection) or, without one, its "media-default"
// name; its margins are known only from the collection. False when neither names a size.
struct TCupsMedia {
  int Width = 0;
  int Length = 0;
  int Left = 0;
  int Top = 0;
};
typedef struct _ipp_attribute_s ipp_attribute_t;
bool CupsDefaultMedia(ipp_attribute_t* MediaColDefault, ipp_attribute_t* MediaDefault, TCupsMedia& Media);

struct TCupsJob {
  std::string Queue;
  std::string File;  // a PDF file
  std::string Title;
  int Copies = 1;
  bool Collate = false;
  int PaperWidth = 0;  // hundredths of a millimetre, portrait; 0: as the file's pages are
  int PaperHeight = 0;
};

// The job's number, or 0 with Error telling why not.
int CupsSubmit(const TCupsJob& Job, std::string& Error);
