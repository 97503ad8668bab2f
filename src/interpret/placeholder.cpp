// Placeholder until the interpreter has sources.
namespace kalverin { int interpretPlaceholder() { return 0; } }
