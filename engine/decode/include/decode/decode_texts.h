// The texts of the decode subsystem's reports and messages, as the user sees
// them, by message number. A text that goes on with a name or a line number
// ends where the varying part begins.
#pragma once

namespace vme::decode::texts {

// The end of each file of a pass and of a pass that found nothing.
inline constexpr char decode_unsuccessful[] = "File decode unsuccessful...\r\n===";
// The separator "===" sits on a line of its own after the embedded CR LF, and no line end follows
// it. Anything appended directly would run on behind the separator, so the writer has to supply
// that line end.
inline constexpr char files_decoded_ok[] = "File(s) decoded ok...\r\n===";
inline constexpr char files_may_not_have_decoded[] = "File(s) may not have decoded correctly!\r\n===";

// The messages.
inline constexpr char warning_0200_mime_version_not_supported_velmora_cannot[] =
    "WARNING VME0200: MIME version not supported...Velmora cannot guarantee full compatibility...";
// Errors and warnings are numbered apart: VME0201 is this complexity error and also the warning
// below about an input with nothing in it. A number therefore identifies a message only together
// with its severity word.
inline constexpr char error_0201_this_file_is_too_complex_for[] =
    "ERROR VME0201: This file is too complex for Velmora to handle!";
inline constexpr char warning_0201_nothing_to_decode[] = "WARNING VME0201: Nothing to Decode!";
inline constexpr char error_0202_this_is_not_the_next_decode[] =
    "ERROR VME0202: This is not the next decode input file in sequence.";
inline constexpr char warning_0202_mime_version_not_detected_velmora_cannot[] =
    "WARNING VME0202: MIME version not detected...Velmora cannot guarantee full compatibility...";
inline constexpr char error_0203_illegal_character_at_line[] = "ERROR VME0203: Illegal character at line # ";
// The same sentence recurs under 0201, 0300, 0502, 0503, 1800 and 1901. Only the number tells them
// apart, so folding them into one constant would lose which check spoke.
inline constexpr char warning_0203_nothing_to_decode[] = "WARNING VME0203: Nothing to Decode!";
inline constexpr char warning_0204_encoded_data_incomplete[] = "WARNING VME0204: Encoded data incomplete...";
// Shares its number with the plain statement above but ends in a question, so it needs a box that
// returns an answer. The two are not interchangeable.
inline constexpr char warning_0204_encoded_data_incomplete_do_you_wish[] =
    "WARNING VME0204: Encoded data incomplete...Do you wish to continue with another file?";
inline constexpr char error_0205_premature_eof_at_line[] = "ERROR VME0205: Premature EOF at line # ";
inline constexpr char error_0300_illegal_character_at_line[] = "ERROR VME0300: Illegal character at line # ";
inline constexpr char warning_0300_nothing_to_decode[] = "WARNING VME0300: Nothing to Decode!";
inline constexpr char error_0301_file_header_crcs_do_not_match[] = "ERROR VME0301: File header CRCs do not match!";
// A second wording under the same number as the text above. ChecksumMismatch likewise holds one
// code beside separate report and box texts, so a renumbering has to touch both wordings.
inline constexpr char error_0301_file_header_crcs_check_encoded_file[] =
    "ERROR VME0301: File header CRCs do not match...check encoded file!";
inline constexpr char error_0305_file_data_crcs_do_not_match[] = "ERROR VME0305: File data CRCs do not match!";
inline constexpr char error_0305_file_data_crcs_check_encoded_file[] =
    "ERROR VME0305: File data CRCs do not match...check encoded file!";
inline constexpr char error_0400_temp_directory_is_invalid[] = "ERROR VME0400: TEMP directory is invalid.";
inline constexpr char warning_0400_vmt_file_exists_not_overwritten[] =
    "WARNING VME0400: VMT File exists...not overwritten.";
// Number 0400 covers three cases of an existing VMT file: kept, replaced, and the question whether
// to replace it. Keep the three in step when the number or the wording changes.
inline constexpr char warning_0400_vmt_file_exists_overwritten[] = "WARNING VME0400: VMT File exists...overwritten.";
inline constexpr char warning_0400_vmt_file_exists_in_temp_directory[] =
    "WARNING VME0400: VMT file exists in Temp directory...overwrite?";
inline constexpr char error_0401_file_attributes_cannot_be_modified_on[] =
    "ERROR VME0401: File Attributes cannot be modified on the VMT file.";
inline constexpr char warning_0401_input_file_name_exists_in_temp[] =
    "WARNING VME0401: Input-file name exists in Temp directory...overwrite?";
// Unlike its "overwritten" counterpart, this text brings its own separator and a final CR LF.
// Swapping one for the other changes the layout of the output, not just the words.
inline constexpr char warning_0401_input_file_name_exists_not_overwritten[] =
    "WARNING VME0401: Input-file name exists...not overwritten.\r\n===\r\n";
inline constexpr char warning_0401_input_file_name_exists_overwritten[] =
    "WARNING VME0401: Input-file name exists...overwritten.";
inline constexpr char error_0402_there_is_not_enough_disk_space[] =
    "ERROR VME0402: There is not enough disk space to execute the \"Dump\" (MOVE) operation...cancelling...";
inline constexpr char error_0403_error_creating_vmt_file[] = "ERROR VME0403: Error creating VMT file.";
inline constexpr char warning_0403_velmora_default_file_skip[] = "WARNING VME0403: Velmora default file skip.";
inline constexpr char error_0404_error_deleting_corrupt_temp_file[] =
    "ERROR VME0404: Error deleting corrupt temp file.";
inline constexpr char error_0405_error_deleting_moving_original_input_file[] =
    "ERROR VME0405: Error deleting (MOVING) original input file.";
inline constexpr char error_0406_error_deleting_input_file_in_temp[] =
    "ERROR VME0406: Error deleting input file in Temp directory.";
// Word for word the text of VME0403; the number alone shows which of the two places failed to
// create the file.
inline constexpr char error_0407_error_creating_vmt_file[] = "ERROR VME0407: Error creating VMT file.";
inline constexpr char error_0408_illegal_dos_input_filename[] = "ERROR VME0408: Illegal DOS input filename.";
inline constexpr char error_0409_decoded_file_set_directory_is_invalid[] =
    "ERROR VME0409: Decoded file SET directory is invalid.";
inline constexpr char error_0410_file_attributes_cannot_be_modified_on[] =
    "ERROR VME0410: File Attributes cannot be modified on the decode output file.";
inline constexpr char error_0411_can_t_access_decode_output_file[] = "ERROR VME0411: Can't access decode output file!";
inline constexpr char error_0412_error_writing_to_decode_output_file[] =
    "ERROR VME0412: Error writing to decode output file.";
// Stops inside an open parenthesis, after a blank. The code that appends the file name also has to
// close the parenthesis and finish the sentence.
inline constexpr char error_0413_next_decode_input_file_in_sequence[] =
    "ERROR VME0413: Next decode input file in sequence ( ";
inline constexpr char error_0416_file_read_memory_allocation_fault[] =
    "ERROR VME0416: File Read/Memory Allocation Fault.";
inline constexpr char error_0417_error_writing_temp_file[] = "ERROR VME0417: Error writing Temp file.";
// The last character is an opening double quote, so the appended part must be the name followed by
// a closing quote. VME0421 has the same wording and differs only in its number.
inline constexpr char error_0420_can_t_access_decode_input_file[] = "ERROR VME0420: Can't access decode input file: \"";
inline constexpr char error_0421_can_t_access_decode_input_file[] = "ERROR VME0421: Can't access decode input file: \"";
// Says nothing yet about what is wrong: after the file name and the closing quote, the appended
// part must also state the problem.
inline constexpr char error_0422_decode_input_file[] = "ERROR VME0422: Decode input file \"";
// The 16MB is plain wording, not computed from a constant, so it has to be edited by hand if the
// limit changes. It equals 1024 blocks of kInputBlockSize (1024 x 16384 = 16777216 bytes).
// Swapping avoids holding the whole input because open_windowed keeps only a window of it.
inline constexpr char error_0423_input_file_exceeds_velmora_s_16mb[] =
    "ERROR VME0423: Input file exceeds Velmora's 16MB memory limit! Try using the \"Memory Swapping\" option for this file...";
inline constexpr char error_0500_improper_input_file_mode_value[] = "ERROR VME0500: Improper input file Mode value.";
// Here "yes" means carry on despite the bad mode value.
inline constexpr char error_0500_improper_input_file_mode_value_attempt[] =
    "ERROR VME0500: Improper input file Mode value....attempt to bypass?";
inline constexpr char warning_0500_improper_input_file_code_table_detected[] =
    "WARNING VME0500: Improper input file Code Table detected...Check encoded file.";
// Here "yes" means stop, the reverse of the bypass question of VME0500. Code that turns the answer
// into a "go on" result, as accept_repaired_output_name returns, must invert it.
inline constexpr char error_0501_script_internal_filenames_do_not_match[] =
    "ERROR VME0501: Script internal filenames do not match. Abort Script?";
inline constexpr char warning_0501_too_many_characters_per_line[] =
    "WARNING VME0501: Too many characters per line (maybe line checksums or EMBL file)...";
// The embedded CR LF splits the message over two lines, and the closing question needs an answer;
// the variant above is a one-line statement.
inline constexpr char warning_0501_too_many_characters_per_line_analyze[] =
    "WARNING VME0501: Too many characters per line!\r\n(maybe line checksums or EMBL file)...Analyze?";
inline constexpr char error_0502_new_begin_found_before_end_of[] =
    "ERROR VME0502: New \"begin\" found before \"end\" of previous encoded file!";
inline constexpr char warning_0502_nothing_to_decode[] = "WARNING VME0502: Nothing to Decode!";
// Only the start of a sentence: the line number and the fault found there both come from the
// appended part. VME0504, VME0506, VME1800 and VME1804 are built the same way.
inline constexpr char error_0503_encoded_line[] = "ERROR VME0503: Encoded line # ";
inline constexpr char warning_0503_nothing_to_decode[] = "WARNING VME0503: Nothing to Decode!";
inline constexpr char error_0504_encoded_line[] = "ERROR VME0504: Encoded line # ";
// These are char arrays, so sizeof also counts the terminating zero: 34 here for 33 visible
// characters and blanks. Take the length from the string, not from sizeof, when copying into a
// buffer.
inline constexpr char warning_0504_skipping_line[] = "WARNING VME0504: Skipping line # ";
// Quotes the line's own content rather than its number, so the appended part starts with that
// content and must close the quote.
inline constexpr char warning_0505_the_encoded_line[] = "WARNING VME0505: The encoded line \"";
inline constexpr char warning_0506_encoded_line[] = "WARNING VME0506: Encoded line # ";
inline constexpr char warning_0507_input_output_file_checksums_do_not[] =
    "WARNING VME0507: Input/Output file Checksums do not match!";
inline constexpr char warning_0507_invalid_output_file_checksums_check_encoded[] =
    "WARNING VME0507: Invalid output file checksums...check encoded file!";
inline constexpr char warning_0508_clipboard_data_incomplete[] = "WARNING VME0508: Clipboard data incomplete...";
// Tells the user to copy first and press OK second, so the clipboard should be read again only
// after the box has closed.
inline constexpr char warning_0508_clipboard_data_incomplete_please_copy_new[] =
    "WARNING VME0508: Clipboard data incomplete...please copy NEW encoded data into the Clipboard NOW then select OK to continue.";
inline constexpr char warning_0509_encoded_data_incomplete[] = "WARNING VME0509: Encoded data incomplete...";
inline constexpr char warning_0509_encoded_data_incomplete_do_you_wish[] =
    "WARNING VME0509: Encoded data incomplete...Do you wish to continue with another file?";
inline constexpr char error_1800_encoded_line[] = "ERROR VME1800: Encoded line # ";
inline constexpr char warning_1800_nothing_to_decode[] = "WARNING VME1800: Nothing to Decode!";
inline constexpr char warning_1801_filesize_crc_mismatch[] = "WARNING VME1801: Filesize CRC mismatch.";
inline constexpr char warning_1802_unable_to_correct_file_length[] = "WARNING VME1802: Unable to correct file length.";
inline constexpr char error_1803_premature_eof_at_line[] = "ERROR VME1803: Premature EOF at line # ";
inline constexpr char error_1804_encoded_line[] = "ERROR VME1804: Encoded line # ";
inline constexpr char error_1805_illegal_character_at_line[] = "ERROR VME1805: Illegal character at line # ";
inline constexpr char error_1806_file_data_crcs_do_not_match[] = "ERROR VME1806: File data CRCs do not match!";
// Same wording as the longer VME0305 text, under the number of the 1800 group.
inline constexpr char error_1806_file_data_crcs_check_encoded_file[] =
    "ERROR VME1806: File data CRCs do not match...check encoded file!";
inline constexpr char error_1901_illegal_character_at_line[] = "ERROR VME1901: Illegal character at line # ";
inline constexpr char warning_1901_nothing_to_decode[] = "WARNING VME1901: Nothing to Decode!";
inline constexpr char error_1902_premature_eof_at_line[] = "ERROR VME1902: Premature EOF at line # ";

} // namespace vme::decode::texts
