// process.h - what both programs make sure of before anything else
#pragma once

// Standard input, output and error open: a closed one gets the null device, so that no file
// the program opens takes its place (and a message meant for standard error never lands in a
// game file). A file size limit and a closed pipe fail the write that meets them, which is then
// reported, instead of ending the program part way (SIGXFSZ and SIGPIPE ignored).
void HostStartProcess();
