// Placeholder until the window library has sources.
namespace kalverin { int uiPlaceholder() { return 0; } }
