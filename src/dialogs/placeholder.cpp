// Placeholder until the dialogs have sources.
namespace kalverin { int dialogsPlaceholder() { return 0; } }
