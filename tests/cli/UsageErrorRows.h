// Command lines kalverin-cli refuses as usage errors (status 2): the
// arguments, a part of the error line and a part of the usage it prints.
// Shared by the suite that runs the program and by the one that parses in
// process (which also runs on Windows).
#pragma once

#include <QStringList>
#include <QtTest>

// Being inline in a header, every suite that includes it builds the same rows. In the CLI suite,
// usageErrors matches errorPart inside the first error line and usagePart anywhere in standard
// error.
inline void addUsageErrorRows()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("errorPart");
    QTest::addColumn<QString>("usagePart");
    // With no subcommand, the program prints its overview usage, which holds the live subcommand's
    // line.
    QTest::newRow("nothing") << QStringList{} << "no subcommand" << "kalverin-cli live";
    QTest::newRow("unknown subcommand") << QStringList{"dump"} << "dump" << "kalverin-cli ports";
    QTest::newRow("missing port") << QStringList{"ident"} << "--port is required" << "kalverin-cli ident";
    QTest::newRow("empty port") << QStringList{"ident", "--port", ""} << "--port" << "kalverin-cli ident";
    QTest::newRow("port without value") << QStringList{"faults", "--port"} << "Missing value" << "kalverin-cli faults";
    // The rejected value itself, "m21", must be named in the error line.
    QTest::newRow("bad ecu") << QStringList{"ident", "--port", "virtual:ml41", "--ecu", "m21"} << "m21" << "ident";
    QTest::newRow("bad lang") << QStringList{"faults", "--port", "x", "--lang", "fr"} << "--lang" << "faults";
    QTest::newRow("option of another subcommand") << QStringList{"ident", "--port", "x", "--erase"} << "--erase" << "ident";
    // "ES" is accepted, so the error has to name the one unknown code, "RPM".
    QTest::newRow("unknown parameter") << QStringList{"live", "--port", "x", "--params", "ES,RPM"} << "RPM" << "live";
    // Eight codes against a limit of seven: the check counts the codes before the run starts.
    QTest::newRow("eight parameters")
        << QStringList{"live", "--port", "x", "--params", "ES,IGN,INJ,AFS,BAT,AT,CT,CO"} << "at most 7" << "live";
    // "ES" and "es" are the same code once case is ignored, so the second one counts as a repeat.
    QTest::newRow("parameter twice") << QStringList{"live", "--port", "x", "--params", "ES,es"} << "twice" << "live";
    QTest::newRow("no parameters") << QStringList{"live", "--port", "x"} << "--params is required" << "live";
    QTest::newRow("sweeps 0") << QStringList{"live", "--port", "x", "--params", "ES", "--sweeps", "0"} << "--sweeps" << "live";
    // 2147483648 is 2^31, one more than the largest 32-bit int. It must be refused as too large
    // rather than wrap to a negative count.
    QTest::newRow("sweeps beyond an int")
        << QStringList{"live", "--port", "x", "--params", "ES", "--sweeps", "2147483648"} << "too large" << "live";
    // The exponent form 1e9 is read as a number and then refused for being over the 10000000
    // ceiling.
    QTest::newRow("seconds beyond the range")
        << QStringList{"live", "--port", "x", "--params", "ES", "--seconds", "1e9"} << "at most 10000000" << "live";
    QTest::newRow("unknown virtual ECU")
        << QStringList{"ident", "--port", "virtual:m99"} << "virtual:ml41 and virtual:m15" << "ident";
    // A bound by sweeps and a bound by seconds exclude each other, even when both values are valid
    // alone.
    QTest::newRow("sweeps and seconds")
        << QStringList{"live", "--port", "x", "--params", "ES", "--sweeps", "2", "--seconds", "3"} << "not both" << "live";
    QTest::newRow("seconds negative") << QStringList{"live", "--port", "x", "--params", "ES", "--seconds", "-1"} << "--seconds" << "live";
    QTest::newRow("eprom without out") << QStringList{"eprom", "--port", "x"} << "--out is required" << "eprom";
    QTest::newRow("actuator unknown") << QStringList{"actuator", "pump", "--port", "x", "--seconds", "2"} << "pump" << "actuator";
    // With no actuator named, the error lists the choices, and the first of them is injector.
    QTest::newRow("actuator none") << QStringList{"actuator", "--port", "x", "--seconds", "2"} << "injector" << "actuator";
    // Both ends of the 1 to 10 range are checked: 11 here and 0 in the next row.
    QTest::newRow("actuator 11 s") << QStringList{"actuator", "iac", "--port", "x", "--seconds", "11"} << "1 to 10" << "actuator";
    QTest::newRow("actuator 0 s") << QStringList{"actuator", "iac", "--port", "x", "--seconds", "0"} << "1 to 10" << "actuator";
    QTest::newRow("actuator no seconds") << QStringList{"actuator", "iac", "--port", "x"} << "--seconds is required" << "actuator";
    QTest::newRow("stray argument") << QStringList{"ident", "--port", "x", "extra"} << "extra" << "ident";
    // --json is a flag, so a value attached with "=" is a usage error, not ignored.
    QTest::newRow("json with value") << QStringList{"ident", "--port", "x", "--json=1"} << "Unexpected value" << "ident";
    QTest::newRow("trace without file") << QStringList{"faults", "--port", "x", "--trace"} << "Missing value" << "faults";
    QTest::newRow("adapter without port") << QStringList{"adapter"} << "--port is required" << "kalverin-cli adapter";
    // A virtual ECU has no serial device whose adapter could be checked, so the adapter subcommand
    // refuses it.
    QTest::newRow("adapter of a virtual ECU") << QStringList{"adapter", "--port", "virtual:ml41"} << "serial device" << "adapter";
    QTest::newRow("adapter takes no ECU type") << QStringList{"adapter", "--port", "x", "--ecu", "ml41"} << "--ecu" << "adapter";
}
