/*
 * Expands a printf-like format string against a span of TFormatArg values. FormatArgs builds a
 * TFormatter whose Run copies literal text, turns "%%" into one percent sign and hands every other
 * "%" to Specifier. Specifier reads the optional index, "-", width and precision, then Convert
 * takes the next argument and turns it into text before the width padding is applied. One argument
 * cursor, FNext, is shared by all specifiers in a call, so an index n: moves it and later
 * specifiers carry on from n+1. Bad specifiers and missing arguments throw EConvertError.
 */
#include "platform/rtl/format.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/numberformat.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

// Holds references to the caller's format text and settings, so an instance lives only for one
// FormatArgs call.
class TFormatter {
 public:
  TFormatter(const std::string& Format, std::span<const TFormatArg> Args, const TFormatSettings& Settings)
      : FFormat(Format), FArgs(Args), FSettings(Settings) {}

  std::string Run() {
    std::string Result;
    size_t I = 0;
    while (I < FFormat.size()) {
      const size_t Percent = FFormat.find('%', I);
      if (Percent == std::string::npos) {
        Result.append(FFormat, I, std::string::npos);
        break;
      }
      Result.append(FFormat, I, Percent - I);
      I = Percent + 1;
      if (I < FFormat.size() && FFormat[I] == '%') {
        Result += '%';
        ++I;
        continue;
      }
      Result += Specifier(I);
    }
    return Result;
  }

 private:
  // The message quotes the whole format text, not just the bad specifier.
  [[noreturn]] void Invalid() const { throw EConvertError(Format(SInvalidFormat, FFormat)); }

  const TFormatArg& NextArg() {
    // Raised when an index or a "*" points past the end, as well as when there are simply too few
    // arguments.
    if (FNext >= FArgs.size()) throw EConvertError(Format(SArgumentMissing, FFormat));
    return FArgs[FNext++];
  }

  // A number or "*" at I; -1 when there is neither.
  int ReadNumber(size_t& I) {
    if (I < FFormat.size() && FFormat[I] == '*') {
      ++I;
      const TFormatArg& Arg = NextArg();
      if (Arg.Kind() != TFormatArg::fkInteger) Invalid();
      // A "*" takes an argument and clamps it to 0..1048576, so a width of -5 becomes 0 and adds
      // no padding.
      return static_cast<int>(std::clamp<int64_t>(Arg.Integer(), 0, 1 << 20));
    }
    if (I >= FFormat.size() || FFormat[I] < '0' || FFormat[I] > '9') return -1;
    int64_t Value = 0;
    while (I < FFormat.size() && FFormat[I] >= '0' && FFormat[I] <= '9') {
      // Digits saturate at 1048576, so "%99999999999d" cannot overflow.
      Value = std::min<int64_t>(Value * 10 + (FFormat[I] - '0'), 1 << 20);
      ++I;
    }
    return static_cast<int>(Value);
  }

  std::string Specifier(size_t& I) {
    // An index is a number (or "*") followed by ":".
    const size_t Start = I;
    // The index attempt must be undone when no ":" follows, because a "*" read here has already
    // taken an argument; for "%*d" the same argument is then read again as the width.
    const size_t SavedNext = FNext;
    const int Index = ReadNumber(I);
    if (Index >= 0 && I < FFormat.size() && FFormat[I] == ':') {
      // An index beyond the argument count is reported only when NextArg is reached.
      FNext = static_cast<size_t>(Index);
      ++I;
    } else {
      I = Start;
      FNext = SavedNext;
    }
    bool LeftJustify = false;
    if (I < FFormat.size() && FFormat[I] == '-') {
      LeftJustify = true;
      ++I;
    }
    const int Width = ReadNumber(I);
    int Precision = -1;
    if (I < FFormat.size() && FFormat[I] == '.') {
      ++I;
      Precision = ReadNumber(I);
      // A "." with no number means precision 0, so "%.s" gives an empty string.
      if (Precision < 0) Precision = 0;
    }
    if (I >= FFormat.size()) Invalid();
    // Or-ing 0x20 turns an upper-case letter into its lower-case form, so "%D" works like "%d".
    const char Type = static_cast<char>(FFormat[I] | 0x20);
    ++I;
    std::string Text = Convert(Type, Precision);
    // Width counts code points, so "%5s" of a two-byte "é" adds four blanks; longer text is never
    // cut.
    const size_t Length = Utf8Length(Text);
    if (Width > 0 && Length < static_cast<size_t>(Width)) {
      const std::string Padding(static_cast<size_t>(Width) - Length, ' ');
      Text = LeftJustify ? Text + Padding : Padding + Text;
    }
    return Text;
  }

  // A precision of 0 or -1 leaves the digits as they are; "%.3d" of 7 gives "007".
  static std::string ZeroPad(std::string Digits, int Precision) {
    if (Precision > 0 && Digits.size() < static_cast<size_t>(Precision))
      Digits.insert(0, Precision - Digits.size(), '0');
    return Digits;
  }

  // The value as unsigned in the width of its own type.
  static uint64_t AsUnsigned(const TFormatArg& Arg) {
    // Arguments of four bytes or fewer are cut to 32 bits, so -1 from an int gives 4294967295,
    // while from an int64_t it gives 18446744073709551615.
    const uint64_t Raw = static_cast<uint64_t>(Arg.Integer());
    return Arg.Bits() == 32 ? static_cast<uint32_t>(Raw) : Raw;
  }

  std::string Convert(char Type, int Precision) {
    const TFormatArg& Arg = NextArg();
    const auto RequireInteger = [&] {
      if (Arg.Kind() != TFormatArg::fkInteger) Invalid();
    };
    const auto RequireFloat = [&] {
      if (Arg.Kind() != TFormatArg::fkExtended) Invalid();
    };
    // Decimals is capped at 18. Significant gives 15 when there is no precision or it is above 18,
    // and 1 for "%.0e".
    const auto Decimals = [&](int Default) { return std::min(Precision < 0 ? Default : Precision, 18); };
    const auto Significant = [&] { return Precision < 0 || Precision > 18 ? 15 : std::max(Precision, 1); };
    switch (Type) {
      case 'd': {
        RequireInteger();
        // An unsigned 64-bit value is stored as int64_t, and casting it back gives the original
        // value again (UINT64_MAX, not -1).
        if (Arg.IsUnsigned()) return ZeroPad(UIntToStr(static_cast<uint64_t>(Arg.Integer())), Precision);
        const int64_t Value = Arg.Integer();
        // Negating in unsigned arithmetic also handles INT64_MIN, whose magnitude 2^63 fits in
        // uint64_t.
        const uint64_t Magnitude =
            Value < 0 ? 0ull - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
        // The sign goes before the zero padding, so "%.3d" of -7 gives "-007".
        return (Value < 0 ? "-" : "") + ZeroPad(UIntToStr(Magnitude), Precision);
      }
      case 'u':
        RequireInteger();
        return ZeroPad(UIntToStr(AsUnsigned(Arg)), Precision);
      case 'x':
        RequireInteger();
        return ZeroPad(IntToHex(AsUnsigned(Arg), 1), Precision);
      case 'e':
        RequireFloat();
        // At least three exponent digits, always with a sign: 1234.5 gives
        // "1.23450000000000E+003".
        return FloatToStrF(Arg.Extended(), ffExponent, Significant(), 3, FSettings);
      case 'f':
        RequireFloat();
        return FloatToStrF(Arg.Extended(), ffFixed, 18, Decimals(2), FSettings);
      case 'g':
        RequireFloat();
        return FloatToStrF(Arg.Extended(), ffGeneral, Significant(), 3, FSettings);
      case 'n':
        RequireFloat();
        return FloatToStrF(Arg.Extended(), ffNumber, 18, Decimals(2), FSettings);
      case 'm':
        RequireFloat();
        // Without a precision, the currency's own decimal count from the settings is used.
        return FloatToStrF(Arg.Extended(), ffCurrency, 18, Decimals(FSettings.CurrencyDecimals), FSettings);
      case 'p':
        if (Arg.Kind() != TFormatArg::fkPointer) Invalid();
        return IntToHex(static_cast<uint64_t>(Arg.Pointer()), 16);
      case 's': {
        if (Arg.Kind() != TFormatArg::fkString && Arg.Kind() != TFormatArg::fkChar) Invalid();
        const std::string& Text = Arg.String();
        // The precision counts characters; Utf8OffsetOf turns it into a byte offset, so "%.2s" of
        // "héllo" keeps "hé" (three bytes).
        if (Precision >= 0) return Text.substr(0, Utf8OffsetOf(Text, static_cast<size_t>(Precision)));
        return Text;
      }
      default:
        // Invalid never returns, so this switch needs no return after it.
        Invalid();
    }
  }

  const std::string& FFormat;
  std::span<const TFormatArg> FArgs;
  const TFormatSettings& FSettings;
  // Index of the next argument to use; "*" widths, precisions and conversions all advance it.
  size_t FNext = 0;
};

}  // namespace

std::string FormatArgs(const std::string& Format, std::span<const TFormatArg> Args,
                       const TFormatSettings& Settings) {
  return TFormatter(Format, Args, Settings).Run();
}

std::string FormatArgs(const std::string& Format, std::span<const TFormatArg> Args) {
  // Uses the settings currently in force, not the fixed default.
  return FormatArgs(Format, Args, FormatSettings());
}
