// Talking to the print scheduler: the paper a print queue takes by default, as the scheduler
// describes it (the printer's default media collection, with its unprintable margins, or the
// media's name), and a scheduler that takes the connection but never answers.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/forms/printing/cupsqueues.h"
#include "platform/gdi/devmode.h"
#include "tests/platform/forms/pdftest.h"

namespace FormsTest {
namespace {

struct TIppDelete {
  void operator()(ipp_t* Value) const { ippDelete(Value); }
};
using TIpp = std::unique_ptr<ipp_t, TIppDelete>;

// A media collection as a printer answers it: the size and, when given, the margins.
TIpp MediaCollection(int Width, int Length, std::optional<int> Left, std::optional<int> Top) {
  TIpp Size(ippNew());
  ippAddInteger(Size.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", Width);
  ippAddInteger(Size.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", Length);
  TIpp Collection(ippNew());
  ippAddCollection(Collection.get(), IPP_TAG_ZERO, "media-size", Size.get());
  if (Left) ippAddInteger(Collection.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-left-margin", *Left);
  if (Top) ippAddInteger(Collection.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-top-margin", *Top);
  return Collection;
}

// An A4 queue was taken for a letter one (the library's own default when the user has set no
// paper for the queue): its documents were laid out on letter paper and sent asking for it.
TEST(CupsMedia, TheQueuesDefaultPaperAndMarginsAreThePrinters) {
  TIpp Printer(ippNew());
  TIpp A4 = MediaCollection(20990, 29704, 635, 1270);
  ipp_attribute_t* Collection =
      ippAddCollection(Printer.get(), IPP_TAG_PRINTER, "media-col-default", A4.get());
  ipp_attribute_t* Name = ippAddString(Printer.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default",
                                       nullptr, "iso_a4_210x297mm");
  TCupsMedia Media;
  ASSERT_TRUE(CupsDefaultMedia(Collection, Name, Media));
  EXPECT_EQ(Media.Width, 20990);
  EXPECT_EQ(Media.Length, 29704);
  EXPECT_EQ(Media.Left, 635);
  EXPECT_EQ(Media.Top, 1270);
  const TPaperSize* Paper = PaperSizeOfDimensions(Media.Width / 10, Media.Length / 10);
  ASSERT_NE(Paper, nullptr);
  EXPECT_EQ(Paper->Code, DMPAPER_A4);
}

TEST(CupsMedia, WithoutACollectionTheNameGivesTheSize) {
  struct TCase {
    const char* Name;
    int Width, Length;
  };
  for (const TCase& Case :
       {TCase{"iso_a4_210x297mm", 21000, 29700}, TCase{"na_letter_8.5x11in", 21590, 27940},
        TCase{"na_legal_8.5x14in", 21590, 35560}}) {
    SCOPED_TRACE(Case.Name);
    TIpp Printer(ippNew());
    ipp_attribute_t* Name =
        ippAddString(Printer.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr, Case.Name);
    TCupsMedia Media;
    ASSERT_TRUE(CupsDefaultMedia(nullptr, Name, Media));
    EXPECT_EQ(Media.Width, Case.Width);
    EXPECT_EQ(Media.Length, Case.Length);
    EXPECT_EQ(Media.Left, 0);
    EXPECT_EQ(Media.Top, 0);
  }
}

TEST(CupsMedia, NothingUsableIsNoDefault) {
  TCupsMedia Media;
  EXPECT_FALSE(CupsDefaultMedia(nullptr, nullptr, Media));

  // A collection without a size, or with none, and a name no paper has.
  TIpp Printer(ippNew());
  TIpp NoSize(ippNew());
  ippAddInteger(NoSize.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-left-margin", 500);
  ipp_attribute_t* Collection =
      ippAddCollection(Printer.get(), IPP_TAG_PRINTER, "media-col-default", NoSize.get());
  ipp_attribute_t* Name =
      ippAddString(Printer.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr, "not-a-paper");
  EXPECT_FALSE(CupsDefaultMedia(Collection, Name, Media));

  // A collection without a size still leaves the name to tell it.
  TIpp Other(ippNew());
  Collection = ippAddCollection(Other.get(), IPP_TAG_PRINTER, "media-col-default", NoSize.get());
  Name = ippAddString(Other.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr,
                      "iso_a5_148x210mm");
  ASSERT_TRUE(CupsDefaultMedia(Collection, Name, Media));
  EXPECT_EQ(Media.Width, 14800);
  EXPECT_EQ(Media.Length, 21000);
}

// A scheduler that hangs (stopped, or stuck) still has its socket take connections; each request
// then waited for an answer for good, and the program froze on its first look at the printers and
// on every print. Both now give up after a few seconds.
TEST(CupsScheduler, OneThatNeverAnswersIsGivenUpOn) {
  TPdfFolder Folder;
  const std::string Path = Folder.File("cups.sock");
  const int Listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(Listener, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  ASSERT_LT(Path.size(), sizeof Address.sun_path);
  std::strcpy(Address.sun_path, Path.c_str());
  ASSERT_EQ(bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
  ASSERT_EQ(listen(Listener, 8), 0);  // never accepted: connecting works, nothing answers
  cupsSetServer(Path.c_str());

  using Clock = std::chrono::steady_clock;
  auto Start = Clock::now();
  EXPECT_TRUE(CupsQueues().empty());
  EXPECT_LT(Clock::now() - Start, std::chrono::seconds(20)) << "listing the queues";

  const std::string File = Folder.File("job.pdf");
  std::FILE* Out = std::fopen(File.c_str(), "w");
  ASSERT_NE(Out, nullptr);
  std::fputs("%PDF-1.4\n%%EOF\n", Out);
  std::fclose(Out);
  TCupsJob Job;
  Job.Queue = "Office";
  Job.File = File;
  Job.Title = "Stuck";
  std::string Error;
  Start = Clock::now();
  EXPECT_EQ(CupsSubmit(Job, Error), 0);
  EXPECT_FALSE(Error.empty());
  EXPECT_LT(Clock::now() - Start, std::chrono::seconds(40)) << "handing a job over";

  cupsSetServer(nullptr);
  close(Listener);
}

}  // namespace
}  // namespace FormsTest
