/*
 * Turns connect stages and loss kinds into fixed lowercase identifiers for scripts and trace
 * files; the trace reader maps text back to enum values by trying each value against these same
 * strings, so each must stay unique and unchanged.
 */
#include "LinkReasons.h"

namespace kalverin {

const char *stageId(ConnectStage s)
{
    switch (s) {
    case ConnectStage::None: return "none";
    case ConnectStage::Port: return "port";
    case ConnectStage::Open: return "open";
    case ConnectStage::Break: return "break";
    case ConnectStage::NoSync: return "no-sync";
    case ConnectStage::WrongSync: return "wrong-sync";
    case ConnectStage::KeyBytes: return "key-bytes";
    case ConnectStage::NoEcho: return "no-echo";
    case ConnectStage::Stopped: return "stopped";
    }
    // Reached only for a value outside the enumerators, such as one cast from an arbitrary number.
    return "unknown";
}

const char *lossId(LossKind k)
{
    switch (k) {
    case LossKind::None: return "none";
    case LossKind::NoAnswer: return "no-answer";
    case LossKind::WrongComplement: return "wrong-complement";
    case LossKind::NoEcho: return "no-echo";
    case LossKind::LengthOutOfRange: return "length-out-of-range";
    case LossKind::PortGone: return "port-gone";
    case LossKind::Stopped: return "stopped";
    }
    return "unknown";
}

} // namespace kalverin
