/*
 * Gives one area of a pointer-based card its name, access flags, erase byte and extent, as
 * TPointerAreaCard asks when it initialises the area.
 */
#include "cards/families/PointerAreaCard.h"

#include "library/core/QXResourceString.h"

namespace {

constexpr const char *Unit = "PointerAreaCard";

QX_RESOURCESTRING(SAreaHeader, Unit, "Karten-Header");
QX_RESOURCESTRING(SAreaData, Unit, "Daten");
QX_RESOURCESTRING(SAreaReserve, Unit, "Reserve");

} // namespace

void InitPointerArea(int index, TMemoryCardWorkSpace &area, TAreaExtent extent) {
  static constexpr const TResourceString *Names[] = {&SAreaHeader, &SAreaData, &SAreaReserve};
  // Clamping keeps the lookup in range: index 5 is named like area 2.
  area.SetName(Names[std::clamp(index, 0, 2)]->Load());
  area.SetReadable(true);
  area.SetWritable(true);
  area.SetEraseByte(index == 0 ? 0x00 : 0xFF);
  area.SetStart(extent.Start);
  area.SetLength(extent.Length);
}
