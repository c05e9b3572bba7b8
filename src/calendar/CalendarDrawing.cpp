#include "calendar/CalendarDrawing.h"

#include <cmath>

#include "core/Settings.h"

namespace tapestra {
namespace {

// Tries the font heights trunc(span × f) for f = start, start - 0.1, … while f > 0 and stops
// at the first that fits. When none fits, the last try, with f just above zero, leaves
// height 0: the platform's default size.
template <typename Fits>
void FitFontHeight(Canvas& canvas, FontSpec font, int span, double start, Fits fits) {
  for (double f = start; f > 0; f -= 0.1) {
    font.height = static_cast<int>(span * f);
    canvas.SetFont(font);
    if (fits()) return;
  }
}

class CalendarPainter {
 public:
  CalendarPainter(Canvas& canvas, TDateTime today, const CalendarLook& look,
                  const CalendarOptions& options)
      : canvas_(canvas), look_(look), options_(options) {
    result_.CurrentDate = std::floor(today);
  }

  CalendarDrawing Draw();

 private:
  void DrawTitle(int thisMonth);
  void DrawWeekdayNames();
  // Draws one day cell at row_, column_; false when a special-day entry could not be read.
  bool PrintDate(const RECDAY& ThisDay, bool isThisMonth);

  Canvas& canvas_;
  const CalendarLook& look_;
  const CalendarOptions& options_;
  CalendarModel model_;
  CalendarDrawing result_;
  int SpanW = 0;
  int SpanH = 0;
  int row_ = 0;
  int column_ = 0;
  bool ShowFlag1 = false;  // holiday-name mode
  int FontResize = 0;      // n: height of the day numbers
  int FontHoliday = 0;     // k: height of the names under them
};

CalendarDrawing CalendarPainter::Draw() {
  const int W = canvas_.Width();
  const int H = canvas_.Height();
  canvas_.SetBrushColor(kSeeThrough);
  canvas_.FillRect(0, 0, W, H);

  const DateTimeParts today = DecodeDateTime(result_.CurrentDate);
  const int ThisMonth = today.month;
  model_.ThisYear = today.year;
  model_.MakeCalendar();
  if (look_.MondayStart) {
    model_.CopyARMONTHS3();
  } else {
    model_.CopyARMONTHS1();
  }
  SpanW = W / 7;
  SpanH = H / 8;

  DrawTitle(ThisMonth);
  DrawWeekdayNames();

  const MonthGrid& previous = model_.ARMONTHS[static_cast<std::size_t>(ThisMonth - 1)];
  const MonthGrid& shown = model_.ARMONTHS[static_cast<std::size_t>(ThisMonth)];
  const MonthGrid& next = model_.ARMONTHS[static_cast<std::size_t>(ThisMonth + 1)];
  // The previous month's last row: its days fill the empty cells of the first row.
  int p = 5;
  for (int r = 5; r >= 0; --r) {
    if (previous[r][0].Index >= 0) {
      p = r;
      break;
    }
  }

  FontSpec numberFont{options_.CalendarFontName};
  numberFont.bold = options_.CalendarDateBold;
  FitFontHeight(canvas_, numberFont, SpanH, 1.0, [&] { return SpanW > canvas_.TextWidth("OO"); });
  const int Hd = canvas_.Font().height;
  ShowFlag1 = options_.CalendarShowHoliday && Hd > look_.FontLimit;
  if (ShowFlag1) {
    FontResize = static_cast<int>(Hd * 0.75);
    FontHoliday = static_cast<int>(Hd * 0.25);
  } else {
    FontResize = Hd;
  }

  // Neighbouring days fill only the empty cells of the first row and of the row of the
  // month's last day; the first empty cell at the start of a row ends them.
  bool ShowFlag2 = true;
  for (row_ = 0; row_ < 6; ++row_) {
    bool used = false;
    for (column_ = 0; column_ < 7; ++column_) {
      const RECDAY& day = shown[row_][column_];
      if (day.Index >= 0) {
        if (!PrintDate(day, true)) return result_;
        used = true;
      } else if (options_.CalendarShowOtherMonth) {
        if (row_ == 0) {
          if (!PrintDate(previous[p][column_], false)) return result_;
        } else if (ShowFlag2) {
          if (column_ == 0) {
            ShowFlag2 = false;
            break;
          }
          if (!PrintDate(next[0][column_], false)) return result_;
        }
      }
    }
    if (used) ++result_.Weeks;
  }
  return result_;
}

void CalendarPainter::DrawTitle(int thisMonth) {
  std::string text = std::string(MonthName(options_.CalendarMonthStyleIndex, thisMonth)) + ", " +
                     std::to_string(model_.ThisYear);
  if (options_.CalendarGengo) text += " (" + GetGengo(model_.ThisYear) + ")";
  FontSpec font{options_.CalendarFontName};
  font.bold = options_.CalendarMonthBold;
  canvas_.SetFontColor(look_.MonthColor);
  const int m = static_cast<int>(SpanW * 0.1);
  const int W = canvas_.Width();
  FitFontHeight(canvas_, font, SpanH, 0.8, [&] { return canvas_.TextWidth(text) < W - 2 * m; });
  canvas_.TextOut(m, (SpanH - canvas_.TextHeight(text)) / 2, text);
}

void CalendarPainter::DrawWeekdayNames() {
  FontSpec font{options_.CalendarFontName};
  font.bold = options_.CalendarDayBold;
  FitFontHeight(canvas_, font, SpanH, 1.0, [&] { return SpanW * 0.9 > canvas_.TextWidth("WWW"); });
  canvas_.SetFontColor(look_.DayColor);
  const auto& names = DayOfWeekNames(options_.CalendarDayStyleIndex, look_.MondayStart);
  for (int i = 0; i < 7; ++i) {
    const char* name = names[static_cast<std::size_t>(i)];
    canvas_.TextOut(SpanW * i + (SpanW - canvas_.TextWidth(name)) / 2, SpanH, name);
  }
}

bool CalendarPainter::PrintDate(const RECDAY& ThisDay, bool isThisMonth) {
  const std::string text = std::to_string(DecodeDateTime(ThisDay.Day).day);
  const int n = FontResize;
  const int k = FontHoliday;
  FontSpec font{options_.CalendarFontName};
  // The single-precision factor widened to double, rounded half to even (default mode).
  font.height =
      isThisMonth ? n : static_cast<int>(std::lrint(n * static_cast<double>(look_.ExtraMonthSize)));

  SpecialDayResult special = IsSpecialDay(options_.SpecialDays, ThisDay.Day);
  result_.SpecialDayCaption = special.SpecialDayCaption;
  if (special.bad) {
    result_.bad = std::move(special.bad);
    return false;
  }
  TColor color = look_.WeekdayColor;
  if (special.special) {
    color = look_.SpecialColor;
  } else if (ThisDay.IsHoliday) {
    color = look_.HolidayColor;
  } else if (ThisDay.DoW == 0) {
    color = look_.SundayColor;
  } else if (ThisDay.DoW == 6) {
    color = look_.SaturdayColor;
  }
  canvas_.SetFontColor(color);
  font.bold = isThisMonth && options_.CalendarDateBold;
  font.italic = !isThisMonth;
  canvas_.SetFont(font);

  const int o = ShowFlag1 ? (SpanH - n - k) / 2 : (SpanH - canvas_.TextHeight(text)) / 2;
  const int left = SpanW * column_;
  const int top = SpanH * (row_ + 2);
  if (ThisDay.Day == result_.CurrentDate) {
    if (look_.TodayFrame) {
      const TextSize zeros = canvas_.TextExtent("00");
      const int x = left + (SpanW - zeros.width) / 2 - 2;
      const int y = top + o - 1;
      const TColor ColBk = canvas_.BrushColor();
      canvas_.SetBrushColor(look_.TodayColor);
      canvas_.FrameRect(x, y, x + zeros.width + 4, y + zeros.height + 2);
      canvas_.SetBrushColor(ColBk);
    } else {
      font.bold = true;
      font.underline = true;
      canvas_.SetFont(font);
    }
  }
  canvas_.TextOut(left + (SpanW - canvas_.TextWidth(text)) / 2, top + o, text);

  const std::string& caption = result_.SpecialDayCaption;
  if (ShowFlag1 && isThisMonth && (ThisDay.IsHoliday || !caption.empty())) {
    canvas_.SetFont(FontSpec{options_.CalendarHolidayFontName, k});
    canvas_.SetFontColor(look_.WeekdayColor);
    const std::string& name = caption.empty() ? ThisDay.Holiday : caption;
    canvas_.TextOut(left + (SpanW - canvas_.TextWidth(name)) / 2,
                    top + SpanH - canvas_.TextHeight("OO"), name);
    canvas_.SetFont(FontSpec{options_.CalendarFontName, n});
  }
  return true;
}

}  // namespace

CalendarOptions CalendarOptionsFrom(const Settings& s) {
  CalendarOptions o;
  o.CalendarFontName = s.CalendarFontName;
  o.CalendarHolidayFontName = s.CalendarHolidayFontName;
  o.CalendarGengo = s.CalendarGengo;
  o.CalendarMonthStyleIndex = s.CalendarMonthStyleIndex;
  o.CalendarMonthBold = s.CalendarMonthBold;
  o.CalendarDayStyleIndex = s.CalendarDayStyleIndex;
  o.CalendarDayBold = s.CalendarDayBold;
  o.CalendarDateBold = s.CalendarDateBold;
  o.CalendarShowHoliday = s.CalendarShowHoliday;
  o.CalendarShowOtherMonth = s.CalendarShowOtherMonth;
  o.SpecialDays = s.SpecialDays;
  return o;
}

CalendarDrawing SetCalendar(Canvas& canvas, TDateTime today, const CalendarLook& look,
                            const CalendarOptions& options) {
  return CalendarPainter(canvas, today, look, options).Draw();
}

}  // namespace tapestra
