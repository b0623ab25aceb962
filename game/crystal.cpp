/*
 * Gives the crystal its only behaviour, all of it printing to standard output: each transform
 * setter writes its arguments, and each frame writes one marker line whatever dt is. Its method
 * table is empty, so scripts get no methods of its own.
 */
#include "game/crystal.h"

#include <iostream>

namespace {

constexpr auto kMethodTable = ActorMethodTable<CrystalC>();

void PrintPair(const char* what, float x, float y) {
  std::cout << what << static_cast<double>(x) << " " << static_cast<double>(y) << " " << std::endl;
}

}  // namespace

const std::span<const ActorMethodC> CrystalC::kMethods = kMethodTable;

void CrystalC::SetPosition(float x, float y) { PrintPair("SetPosition: ", x, y); }
void CrystalC::SetScale(float x, float y) { PrintPair("SetScale: ", x, y); }
void CrystalC::SetOffset(float x, float y) { PrintPair("SetOffset: ", x, y); }

void CrystalC::SetRotation(float angle) {
  std::cout << "DEBUG: CALLING SET ROTATION with: " << static_cast<double>(angle) << std::endl;
}

void CrystalC::Update(float) { std::cout << ">" << std::endl; }
