#pragma once
// Chip images as map files, and what the ECU keeps of an image the program
// writes into it.
#include <string>
#include <QString>

// Writes `image` as a map file, one number a line; fails the test when it cannot.
void Write_Map_File(const QString& path, const std::string& image);
// The image as the ECU stores it: the program sends a neighbouring value for
// each byte the ECU would take for a command.
std::string As_Stored_By_Ecu(std::string image);
