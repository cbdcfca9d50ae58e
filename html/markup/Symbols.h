#pragma once
// Symbol codes of the markup reader: one per start tag (table order), one per
// end tag of the first 48 tags (start code + kEndTagOffset), the other
// symbols, and the attribute symbols. WRAP and SELECTED as attributes share
// the codes of their tags.
#include <cstdint>

namespace qm {

enum Symbol : uint8_t {
  NoSy = 0,
  // clang-format off
  HtmlSy, TitleSy, BodySy, HeadSy, BSy, ISy, HeadingSy, EmSy, StrongSy, USy, CiteSy, VarSy,
  TTSy, CodeSy, KbdSy, SampSy, OLSy, ULSy, DirSy, MenuSy, DLSy, ASy, AddressSy, BlockQuoteSy,
  PreSy, CenterSy, TableSy, TDSy, THSy, CaptionSy, FormSy, TextAreaSy, SelectSy, OptionSy,
  FontSy, SubSy, SupSy, BigSy, SmallSy, PSy, MapSy, FrameSetSy, NoFramesSy, ScriptSy, DivSy,
  SSy, StrikeSy, TRSy,
  // No end tags from here on.
  LISy, BRSy, HRSy, DDSy, DTSy, ImageSy, BaseSy, ButtonSy, InputSy, SelectedSy, BaseFontSy,
  AreaSy, FrameSy, BgSoundSy, WrapSy, MetaSy,
  // End tags: HtmlEndSy .. TREndSy.
  HtmlEndSy = HtmlSy + 64,
  TREndSy = TRSy + 64,
  UnknownTagSy,  // a tag not in the table, or the end tag of one without end tags
  TextSy,
  OtherCharSy,
  EofSy,
  EolSy,  // line end, for the text-area and script readers only

  HrefSy = 120, NameSy, SrcSy, AltSy, AlignSy, TextAttrSy, BgColorSy, LinkSy, BackgroundSy,
  ColSpanSy, RowSpanSy, BorderSy, CellPaddingSy, CellSpacingSy, VAlignSy, WidthSy, StartSy,
  ValueSy, TypeSy, CheckBoxSy, RadioSy, MethodSy, ActionSy, CheckedSy, SizeSy, MaxLengthSy,
  ColsSy, RowsSy, MultipleSy, FaceSy, ColorSy, TranspSy, ClearSy, IsMapSy, BorderColorSy,
  UseMapSy, ShapeSy, CoordsSy, NoHrefSy, HeightSy, PlainSy, TargetSy, NoResizeSy, ScrollingSy,
  HSpaceSy, LanguageSy, FrameBorderSy, MarginWidthSy, MarginHeightSy, LoopSy, OnClickSy,
  NoShadeSy, HttpEqSy, ContentSy, EncTypeSy,
  // clang-format on
  UnknownAttrSy,
};

inline constexpr int kEndTagOffset = 64;

static_assert(MetaSy < HtmlEndSy && TREndSy < UnknownTagSy && EolSy < HrefSy);

constexpr bool hasEndTag(Symbol start) { return start >= HtmlSy && start <= TRSy; }
constexpr Symbol endSymbol(Symbol start) { return Symbol(start + kEndTagOffset); }

}  // namespace qm
