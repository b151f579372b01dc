#pragma once
// The program's feature level; stored with each artwork as its ordinal.
namespace lw {

enum TSystemMode { smLite, smLitePlus, smFull, smFullExtra };

} // namespace lw
