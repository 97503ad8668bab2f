// Placeholder until the emulator has sources.
namespace kalverin { int emuPlaceholder() { return 0; } }
