#pragma once
// An ECU left inside its chip read or its log upload: the adapter was pulled
// or the user disconnected part way. Such an ECU streams nothing until it has
// been asked for every character it has left, so a search that only listens
// never hears it again. Once the search finds the port it was on silent, the
// rest of the read is asked for and thrown away, one "." for each character,
// until the ECU streams its frames again; then it is found as usual. A read
// changes nothing in the ECU. Nothing is sent anywhere else: another port,
// another device on the port, or a line that talks.
#include <cstdint>
#include <string>

struct Cut_Read {
    int Port_Number = 0;  // COM1 to COM15
    std::string Device;   // the device that number named
    std::string Settings; // the connection's line settings
    int64_t Left = 0;     // characters the ECU may still send, at most
};

// Notes the ECU left inside a read (the newest note stands).
void Note_Cut_Read(const Cut_Read& read);
// The ECU streams again, or another one was found: nothing is left to finish.
void Forget_Cut_Read();
// Whether the ECU left inside a read stood on this port number, which still
// names the same device.
bool Cut_Read_On(int port_number);
// Characters the noted read may still hold (0: none noted).
int64_t Cut_Read_Left();

enum class Read_Finish {
    Not_Noted, // no cut read on this port
    Streaming, // the line talks: the ECU is not inside its read (forgotten)
    Finished,  // asked for the rest, and its frames came (or all was asked for)
    Silent,    // nothing answers the questions: no ECU inside a read there (forgotten)
    Cut,       // the line went again, or the program ends: what is left stays noted
};

// On the serial port, open on the noted port: at the read's line settings,
// once the line has stayed silent, asks one "." at a time and drops each
// answer, never more than the characters left and a few for answers lost on
// the line, and stops at the first byte nobody asked for (the frames). Serves
// the event queue meanwhile.
Read_Finish Finish_Cut_Read();
