#pragma once
// Arabic letters take a form by their neighbours: joined to the letter before, to the letter
// after, to both or to neither. Text drawn character by character (not shaped as a whole) shows
// them joined by drawing each letter as its contextual presentation form, which fonts with
// Arabic hold as glyphs of their own. The text keeps its length: one form for one letter (the
// lam-alef ligatures are left out, so each letter keeps its own cell and caret place).

#include <string>

// Replaces, in logical order, each Arabic letter of Text that has contextual forms by its form.
void ToArabicPresentationForms(std::u32string& Text);
