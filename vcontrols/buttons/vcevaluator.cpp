#include "vcontrols/buttons/vcevaluator.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "vcontrols/common/vctokens.h"

KORCAM_REGISTER_CLASS(TvcEvaluator)

const char* const vcCharacterError = "Only alpha characters \"+\", \"-\", \"x\", and \"/\" are allowed.";
const char* const vcDivideByZeroError = "Divide By Zero Error";
const char* const vcPointFormatError =
    "Invalid Custom Points Format.  X and Y Coordinates must be separated by a comma and space.";

namespace {

bool IsOperator(char Character) {
  return Character == '*' || Character == '/' || Character == '+' || Character == '-';
}

// The pieces between single blanks (a leading or trailing blank gives an empty piece).
std::vector<std::string> SplitAtBlanks(const std::string& Text) {
  std::vector<std::string> Tokens;
  size_t Start = 0;
  while (true) {
    const size_t Blank = Text.find(' ', Start);
    Tokens.push_back(Text.substr(Start, Blank == std::string::npos ? std::string::npos : Blank - Start));
    if (Blank == std::string::npos) break;
    Start = Blank + 1;
  }
  return Tokens;
}

std::string JoinWithBlanks(const std::vector<std::string>& Tokens) {
  std::string Text;
  for (size_t Index = 0; Index < Tokens.size(); ++Index) {
    if (Index != 0) Text += ' ';
    Text += Tokens[Index];
  }
  return Text;
}

}  // namespace

void TvcEvaluator::CheckCharacters(const std::string& Text) {
  for (char Character : Text)
    if (!(Character == ' ' || (Character >= '0' && Character <= '9') || Character == ',' ||
          IsOperator(Character)))
      throw EInvalidOperation(vcCharacterError);
}

std::string TvcEvaluator::SpaceOperators(const std::string& Text) {
  std::string Spaced;
  for (char Character : Text) {
    if (IsOperator(Character)) {
      Spaced += ' ';
      Spaced += Character;
      Spaced += ' ';
    } else {
      Spaced += Character;
    }
  }
  std::string Collapsed;
  for (char Character : Spaced)
    if (!(Character == ' ' && !Collapsed.empty() && Collapsed.back() == ' ')) Collapsed += Character;
  return Collapsed;
}

int32_t TvcEvaluator::FindOperator(const std::vector<std::string>& Tokens, char First, char Second) {
  for (size_t Index = 0; Index < Tokens.size(); ++Index)
    if (Tokens[Index].size() == 1 && (Tokens[Index][0] == First || Tokens[Index][0] == Second))
      return int32_t(Index);
  return -1;
}

int32_t TvcEvaluator::Evaluate(const std::string& Text) {
  CheckCharacters(Text);
  const std::vector<std::string> Tokens = SplitAtBlanks(SpaceOperators(Text));
  // Replacing the leftmost operator and its neighbours by the result, again and again, is the
  // same as one pass from the left for each rank: everything left of the leftmost operator of a
  // rank holds none of that rank, so the result is always the left operand of the next one. Two
  // passes keep the results and the order in which errors come up, and take time in proportion
  // to the text; rewriting the token list for every operator took seconds for a line of a few
  // thousand operators, and a point list is evaluated on every paint.
  return StrToInt(JoinWithBlanks(ReduceRank(ReduceRank(Tokens, '*', '/'), '+', '-')));
}

std::vector<std::string> TvcEvaluator::ReduceRank(const std::vector<std::string>& Tokens, char First,
                                                  char Second) {
  std::vector<std::string> Reduced;
  Reduced.reserve(Tokens.size());
  for (size_t Index = 0; Index < Tokens.size(); ++Index) {
    const std::string& Token = Tokens[Index];
    if (Token.size() != 1 || (Token[0] != First && Token[0] != Second)) {
      Reduced.push_back(Token);
      continue;
    }
    // A missing operand reads as an empty text, which the conversion refuses.
    const std::string Left = Reduced.empty() ? std::string() : Reduced.back();
    const std::string Right = Index + 1 < Tokens.size() ? Tokens[Index + 1] : std::string();
    const int64_t A = StrToInt(Left), B = StrToInt(Right);
    int64_t Result = 0;
    switch (Token[0]) {
      case '*':
        Result = A * B;
        break;
      case '/':
        if (B == 0) throw EInvalidOperation(vcDivideByZeroError);
        Result = A / B;
        break;
      case '+':
        Result = A + B;
        break;
      default:
        Result = A - B;
        break;
    }
    // Operands are 32-bit, so the result fits 64 bits; one beyond 32 fails as the next operand.
    if (Reduced.empty())
      Reduced.push_back(std::to_string(Result));
    else
      Reduced.back() = std::to_string(Result);
    ++Index;
  }
  return Reduced;
}

std::vector<POINT> ParsePointListLines(const TStrings& Lines, int32_t Width, int32_t Height) {
  std::vector<POINT> Points;
  if (Lines.Count() <= 2) return Points;
  for (int32_t Index = 0; Index < Lines.Count(); ++Index) {
    std::string Line = Lines.Get(Index);
    for (char& Character : Line)
      if (Character >= 'a' && Character <= 'z') Character = char(Character - 'a' + 'A');
    if (Line.find(',') == std::string::npos) throw EInvalidOperation(vcPointFormatError);
    Line = ReplaceAll(Line, ",", ", ");
    Line = ReplaceAll(Line, ",  ", ", ");
    Line = ReplaceAll(Line, "WIDTH", std::to_string(Width));
    Line = ReplaceAll(Line, "HEIGHT", std::to_string(Height));
    const size_t First = Line.find(", ");
    const std::string XText = Line.substr(0, First);
    const std::string Rest = First == std::string::npos ? std::string() : Line.substr(First + 2);
    const std::string YText = Rest.substr(0, Rest.find(", "));
    const int32_t X = TvcEvaluator::Evaluate(XText);
    const int32_t Y = TvcEvaluator::Evaluate(YText);
    Points.push_back(POINT{X, Y});
  }
  return Points;
}
