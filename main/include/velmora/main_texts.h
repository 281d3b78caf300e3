// The texts of the main program's messages, as the user sees them, by
// message number. A text that goes on with a name or a count ends where the
// varying part begins.
#pragma once

namespace velmora::texts {

// Holds the message wording as named constants, so that code raising a message refers to a name
// and the wording is changed in one place. Each constant is a NUL-terminated char array fixed at
// compile time; being inline, it is one object shared by every source file that includes the
// header. Wording split over several source lines is joined by the compiler with nothing added, so
// the space at the end of a piece is part of the message. Nothing here displays a message or picks
// its buttons: a text that ends in a question leaves the answer to its caller.
inline constexpr char error_vme0409_decoded_file_set_directory_is_invalid[] =
    "ERROR VME0409: Decoded file SET directory is invalid.";
// Ends just after an opening quotation mark: the caller appends the file name and must also supply
// the closing quote. Shown alone, the message would break off there.
inline constexpr char error_0500_problem_deleting_file[] = "ERROR VMD0500: Problem deleting file \"";
// Shares number 0500 with the error above, so a number identifies a message only together with its
// ERROR or WARNING word. The same pairing occurs at 1000, 1001, 1600, 1601 and 1602.
inline constexpr char warning_0500_you_are_about_to_permanently_delete[] =
    "WARNING VMD0500: You are about to PERMANENTLY DELETE all of the files in the selected directories!";
inline constexpr char error_0501_problem_executing_the_clipboard_viewer_see[] =
    "ERROR VMD0501: Problem executing the Clipboard Viewer...see the HELP file.";
inline constexpr char error_vme0906_encoded_file_set_directory_is_invalid[] =
    "ERROR VME0906: Encoded file SET directory is invalid.";
inline constexpr char error_1000_the_selected_concatenation_file_is_invalid[] =
    "ERROR VMD1000: The selected Concatenation file is invalid.";
// The CR LF puts the question on its own line within the one message. The text asks before an
// overwrite, so it has to be shown while the old file is still intact.
inline constexpr char warning_1000_concatenation_file_exists_do_you_wish[] =
    "WARNING VMD1000: Concatenation file exists.\r\nDo you wish to overwrite the file?";
inline constexpr char error_1001_the_requested_concatenation_file_cannot_be[] =
    "ERROR VMD1001: The requested Concatenation file cannot be created.";
// Only the start of a message, up to the opening quote of a file name. The caller adds the name,
// the closing quote and the rest of the sentence.
inline constexpr char warning_1001_the_file[] = "WARNING VMD1001: The file \"";
inline constexpr char error_1002_file_read_error_operation_cancelled[] = "ERROR VMD1002: File Read error...operation cancelled!";
inline constexpr char error_1003_file_write_error_operation_cancelled[] =
    "ERROR VMD1003: File Write error...operation cancelled!";
inline constexpr char error_1004_problem_creating_backup_operation_cancelled[] =
    "ERROR VMD1004: Problem creating backup...operation cancelled!";
inline constexpr char error_1005_file_truncate_error_operation_cancelled[] =
    "ERROR VMD1005: File truncate error...operation cancelled!";
inline constexpr char error_1006_file_split_error_operation_cancelled[] =
    "ERROR VMD1006: File split error...operation cancelled!";
// The limit is written into the wording, not taken from a constant. A change to the limit that the
// caller enforces must be repeated here, or the user is told the wrong maximum.
inline constexpr char error_1007_you_have_selected_too_many_files[] =
    "ERROR VMD1007: You have selected too many files (MAX = 30,000)!";
// The output may not be one of its own inputs: writing the joined file would alter a source that
// still has to be read. That is why the text reports a cancelled operation and offers no
// overwrite.
inline constexpr char error_1008_the_concatenation_file_is_one_of[] =
    "ERROR VMD1008: The Concatenation file is one of the files to join...operation cancelled!";
// Nothing but the prefix, with the colon and a space already in place. The whole explanation comes
// from the caller, which should not add another separator in front of it.
inline constexpr char warning_1009[] = "WARNING VMD1009: ";
// The number of parts is the file size divided by the part size, rounded up. A file of 1,000,000
// bytes in parts of 1,001 bytes needs 1,000 parts and is over the stated limit; parts of 1,002
// bytes need 999 and fit.
inline constexpr char error_1010_a_file_can_be_split_into[] =
    "ERROR VMD1010: A file can be split into 999 parts at most: choose a larger Part Size.";
// Covers a clash of names, not of sizes: a part whose name equals that of the source would destroy
// the data still to be split. Another part size need not help, so the advice is to rename the
// file.
inline constexpr char error_1011_a_part_would_be_written_over[] =
    "ERROR VMD1011: A part would be written over the file being split: rename the file first.";
inline constexpr char error_1600_arcvane_cannot_execute_missing_file_arcvane[] =
    "ERROR VMD1600: Arcvane cannot execute...missing file \"arcvane.pif\"...";
inline constexpr char warning_1600_velmora_is_processing_a_command_script[] =
    "WARNING VMD1600: Velmora is processing a command script...kill the script?";
// Differs from error 1600 only in the missing file it names, the .exe here and the .pif there. The
// two constant names are cut off before that point, so the number is what tells them apart in
// calling code.
inline constexpr char error_1601_arcvane_cannot_execute_missing_file_arcvane[] =
    "ERROR VMD1601: Arcvane cannot execute...missing file \"arcvane.exe\"...";
// Leaves the decision to the user, whereas error 1605 below refuses to quit outright. The two are
// not interchangeable: this one needs a yes or no answer, the other only an acknowledgement.
inline constexpr char warning_1601_terminating_velmora_while_executing_a_zip[] =
    "WARNING VMD1601: Terminating Velmora while executing a ZIP/UNZIP sub-task is NOT recommended...Quit anyway?";
inline constexpr char error_1602_problem_creating_arcvane_data[] = "ERROR VMD1602: Problem creating Arcvane Data...";
inline constexpr char warning_1602_no_files_processed[] = "WARNING VMD1602: No Files Processed!";
// Three literals form one paragraph. The spaces that close the first two keep "the result" and
// "aborted. Restarting" from running together, so keep them when rewrapping the lines.
inline constexpr char error_1603_the_velmora_engine_is_currently_loaded[] =
    "ERROR VMD1603: The Velmora Engine is currently loaded with an invalid Parent Handle. This may be the "
    "result of an application failure in a previous Velmora session. Velmora initialization aborted. "
    "Restarting Windows is STRONGLY recommended.";
// Tells the user that the default directory is already being used in place of the configured one.
// It therefore suits a caller that falls back and carries on, not one that stops.
inline constexpr char error_1604_invalid_working_directory_in_velmora_ini[] =
    "ERROR VMD1604: Invalid Working Directory in VELMORA.INI...using Velmora default!";
inline constexpr char error_1605_you_cannot_terminate_velmora_while_executing[] =
    "ERROR VMD1605: You cannot terminate Velmora while executing a sub-task...";
inline constexpr char error_1617_unable_to_open_list_file[] = "ERROR VMD1617: Unable to open List File...";
inline constexpr char error_1620_problem_creating_zip_list[] = "ERROR VMD1620: Problem creating ZIP list...";
inline constexpr char error_1621_problem_executing_zip_see_the_help[] =
    "ERROR VMD1621: Problem executing ZIP...see the HELP file.";
// Worded exactly like error 1621; only the number shows which failure was met. The pairs 1626 and
// 1627, 1632 and 1633, 2904 and 2905, and 2906 and 2908 work the same way, so merging such twins
// would lose that distinction.
inline constexpr char error_1622_problem_executing_zip_see_the_help[] =
    "ERROR VMD1622: Problem executing ZIP...see the HELP file.";
inline constexpr char error_1623_tandrel_exe_not_found[] = "ERROR VMD1623: \"tandrel.exe\" not found!";
inline constexpr char error_1624_problem_executing_tandrel_see_the_help[] =
    "ERROR VMD1624: Problem executing Tandrel...see the HELP file.";
inline constexpr char error_1626_problem_executing_unzip_see_the_help[] =
    "ERROR VMD1626: Problem executing UNZIP...see the HELP file.";
inline constexpr char error_1627_problem_executing_unzip_see_the_help[] =
    "ERROR VMD1627: Problem executing UNZIP...see the HELP file.";
inline constexpr char error_1628_cannot_execute_file_manager_to_install[] =
    "ERROR VMD1628: Cannot execute File Manager to install Exntensions!";
inline constexpr char error_1629_cannot_establish_menu_hook_no_application[] =
    "ERROR VMD1629: Cannot establish Menu Hook - no Application selected!";
inline constexpr char error_1630_cannot_establish_menu_hook_application_path[] =
    "ERROR VMD1630: Cannot establish Menu Hook - Application Path not selected!";
inline constexpr char error_1631_velmora_cannot_hook_itself[] = "ERROR VMD1631: Velmora cannot Hook itself!";
// Labelled an error but phrased as a question: the caller has to offer a choice and act on the
// answer. Errors 1633, 2300 and 2302 are of this kind too.
inline constexpr char error_1632_cannot_establish_menu_hook_add_this[] =
    "ERROR VMD1632: Cannot establish Menu Hook...Add this info to Exclusion List?";
inline constexpr char error_1633_cannot_establish_menu_hook_add_this[] =
    "ERROR VMD1633: Cannot establish Menu Hook...Add this info to Exclusion List?";
inline constexpr char error_1634_the_velmora_engine_auto_e_mail[] =
    "ERROR VMD1634: The Velmora Engine Auto E-Mail/Post Module cannot be found. Please contact _Tavrek_ "
    "for further assistance...";
inline constexpr char error_1635_e_mail_post_aborted[] = "ERROR VMD1635: E-Mail/Post aborted...";
// Number 1635 belongs to two errors, this one and the aborted notice above it, so a reported
// number alone does not settle which was shown. Number 2000 is likewise shared, by three errors.
inline constexpr char error_1635_problem_executing_auto_e_mail_post[] =
    "ERROR VMD1635: Problem executing Auto E-Mail/Post Module...see the HELP file.";
inline constexpr char error_1636_problem_executing_virus_scanner_module_see[] =
    "ERROR VMD1636: Problem executing Virus Scanner Module...see the HELP file.";
inline constexpr char error_1637_you_cannot_have_the_all_in[] =
    "ERROR VMD1637: You cannot have the \"All in One File\" option set if you are Inserting encoded documents...";
inline constexpr char error_1639_e_mail_post_aborted[] = "ERROR VMD1639: E-Mail/Post aborted...";
inline constexpr char error_2000_no_velmora_scripts_found[] = "ERROR VMD2000: No Velmora scripts found!";
// Ends with a colon and a space, ready for the script's name to be appended. Unlike error 0500 it
// opens no quotation mark, so none has to be closed.
inline constexpr char error_2000_problem_executing_script_file[] = "ERROR VMD2000: Problem executing script file: ";
inline constexpr char error_2000_unable_to_access_script_file[] = "ERROR VMD2000: Unable to access script file.";
inline constexpr char error_2900_you_cannot_have_the_all_in[] =
    "ERROR VMD2900: You cannot have the \"All in One File\" option set if you are encoding to the Clipboard...";
inline constexpr char error_2901_the_selected_filename_is_illegal_or[] =
    "ERROR VMD2901: The selected filename is illegal or contains wildcards. Clipboard encode operations "
    "require valid filenames...";
inline constexpr char error_2902_you_cannot_have_the_tandrel_first[] =
    "ERROR VMD2902: You cannot have the \"Tandrel First\" option set if you are decoding from the Clipboard...";
inline constexpr char error_2903_you_cannot_have_the_memory_swapping[] =
    "ERROR VMD2903: You cannot have the \"Memory Swapping\" option set if you are working with the Clipboard...";
inline constexpr char error_2904_you_must_first_create_a_valid[] = "ERROR VMD2904: You must first create a valid code table!";
inline constexpr char error_2905_you_must_first_create_a_valid[] = "ERROR VMD2905: You must first create a valid code table!";
inline constexpr char error_2906_no_files_of_that_type_found[] = "ERROR VMD2906: No files of that type found!";
inline constexpr char error_2908_no_files_of_that_type_found[] = "ERROR VMD2908: No files of that type found!";

// The configuration notebook: its pages' checks, refusals and warnings.
inline constexpr char error_2300_the_application_name_you_have_selected[] =
    "ERROR VMD2300: The Application Name you have selected to Hook is currently in your exclusion list. Would you like to remove it from the "
    "list now?";
inline constexpr char error_2301_you_must_enter_a_full_path[] = "ERROR VMD2301: You must enter a FULL path and filename.";
inline constexpr char error_2302_the_application_path_you_have_selected[] =
    "ERROR VMD2302: The Application Path you have selected to Hook is currently in your exclusion list. Would you like to remove it from the "
    "list now?";
inline constexpr char error_2303_problem_executing_auto_e_mail_post[] =
    "ERROR VMD2303: Problem executing Auto E-Mail/Post Module...see the HELP file.";
inline constexpr char error_2304_unable_to_execute_velmora_uninstall_program[] =
    "ERROR VMD2304: Unable to execute Velmora UnInstall program. Please verify that \"vmremove.exe\" exists in the Velmora directory...";
inline constexpr char error_2305_problem_executing_auto_e_mail_post[] =
    "ERROR VMD2305: Problem executing Auto E-Mail/Post Module...see the HELP file.";
inline constexpr char error_2306_problem_executing_auto_e_mail_post[] =
    "ERROR VMD2306: Problem executing Auto E-Mail/Post Module...see the HELP file.";
inline constexpr char warning_2300_you_have_selected_code_type_base64[] =
    "WARNING VMD2300: You have selected Code Type BASE64 but do not have the proper Header options selected to create MIME Conformant "
    "encoded files. Do you want to reset the Header options now..?";
inline constexpr char warning_2301_due_to_inherent_errors_in_the[] =
    "WARNING VMD2301: Due to inherent errors in the BOO algorithm, decoded file(s) MAY BE LARGER than the original encoded file(s) by one "
    "to three bytes. This is NOT a bug in Velmora. See the HELP file for details.";
inline constexpr char warning_2302_the_dos_attributes_feature_may_not[] =
    "WARNING VMD2302: The DOS Attributes feature may not be compatible with all standard Decoders. You may be creating NON-STANDARD "
    "encoded files...see the HELP file for details!";
inline constexpr char warning_2303_unassigned_event_sounds_detected[] =
    "WARNING VMD2303: Unassigned event sounds detected...\r\nVelmora will use the System Default WAV file...\r\nSee the HELP file for "
    "details...";
inline constexpr char warning_2304_by_changing_the_mode_you_may[] =
    "WARNING VMD2304: By changing the Mode you may be creating NON-STANDARD UUcode...see the HELP file for details!";
// A full line of standard UUcode carries 45 bytes, written as 60 characters after a length
// character, "M" (32 + 45 = 77). Other lengths can still be decodable, which is why this is a
// warning and not a refusal.
inline constexpr char warning_2305_by_changing_the_line_length_you[] =
    "WARNING VMD2305: By changing the Line Length you may be creating NON-STANDARD UUcode...see the HELP file for details!";
inline constexpr char warning_2306_please_read_the_help_file_before[] =
    "WARNING VMD2306: Please read the HELP file BEFORE setting \"ShowWindow = Hidden\"...your system may Lock-up!";
// Contains a bare percent sign, so it must be shown as plain text and never passed as a
// printf-style format: "% f" in "10% free" would be read as a floating-point conversion with no
// argument behind it.
inline constexpr char low_resource_warning_you_are_getting_low[] =
    "LOW RESOURCE WARNING: You are getting low on resources. You must have a minimum of 10% free resources to fully display the "
    "configuration dialog.";
// Promises that the old settings still stand. It is true only if a failed save leaves the existing
// file whole, so it must not be used after a partial write.
inline constexpr char the_settings_file_could_not_be_written[] = "ERROR: The settings file could not be written; nothing was changed.";
inline constexpr char invalid_entry[] = "Invalid Entry!";
inline constexpr char invalid_set_directory[] = "Invalid SET Directory. To create this entry, use the \"Folder Icon\" dialog...";
inline constexpr char invalid_temp_directory[] = "Invalid Temp Directory. To create this entry, use the \"Folder Icon\" dialog...";
inline constexpr char invalid_working_directory[] = "Invalid Working Directory. To create this entry, use the \"Folder Icon\" dialog...";
inline constexpr char invalid_unzipped_files_directory[] =
    "Invalid UNZIPped File(s) Directory. To create this entry, use the \"Folder Icon\" dialog...";
// The wording of errors 2904 and 2905 without prefix or number. The field messages from here to
// the end of the list carry no number, so they can be told apart only by their text.
inline constexpr char you_must_first_create_a_valid_code_table[] = "You must first create a valid code table!";
inline constexpr char invalid_code_table[] = "Invalid Code Table!";
inline constexpr char invalid_mode_value[] = "Invalid Mode Value!\r\n(See the HELP file for more information...)";
inline constexpr char invalid_line_length[] = "Invalid Line Length!\r\n(See the HELP file for more information...)";
// Both ends of the range are valid entries: 0 and 99 are accepted, 100 is not. The bounds are
// repeated from the check, so the two have to change together.
inline constexpr char invalid_delay_time_value[] = "Invalid Delay Time Value!\r\n(Range = 0 to 99)...";
inline constexpr char invalid_flush_character_value[] = "Invalid Flush Character Value!\r\n(Range = 0 to 99)...";
// 65535 is the largest value of an unsigned 16-bit number, and 0 is left out. A signed 16-bit
// variable stops at 32767 and could not hold the upper half of this range.
inline constexpr char invalid_smtp_port_value[] = "Invalid SMTP Port Value!\r\n(Range = 1 to 65535)...";
inline constexpr char invalid_nntp_port_value[] = "Invalid NNTP Port Value!\r\n(Range = 1 to 65535)...";
inline constexpr char invalid_start_time_value[] = "Invalid Start Time Value.";
inline constexpr char invalid_stop_time_value[] = "Invalid Stop Time Value.";
// The spaces in the list only separate the eleven characters; a space itself is not named as
// forbidden. The list must match the set that the caller tests for.
inline constexpr char invalid_characters_in_your_name[] =
    "Invalid characters in Your Name. The following characters are not allowed: ( ) < > , : @ ! / = ;";
// For the case where Run Decoded is the option just chosen: the newer choice wins and the other is
// switched off. The text speaks of that as done, so the caller must clear the scanning option
// itself. The next text is the mirror case, and swapping the two would report the wrong option as
// disabled.
inline constexpr char run_decoded_and_virus_scanning_are_mutually_exclusive[] =
    "The Run Decoded and Virus Scanning options are mutually exclusive for obvious reasons. Virus Scanning has been disabled.";
inline constexpr char virus_scanning_and_run_decoded_are_mutually_exclusive[] =
    "The Virus Scanning and Run Decoded options are mutually exclusive for obvious reasons. Run Decoded has been disabled.";
inline constexpr char cant_add_that_to_list[] = "Can't add that to list!";
// Written in the future tense, as an announcement to be shown before the test starts. It prepares
// the user for a wait of minutes, which would otherwise look like a hang.
inline constexpr char the_following_test_will_try_to_verify[] =
    "The following test will try to verify your Winsock Server setup. Velmora will launch the E-Mail/Post Daemon and try to initiate a "
    "dialog with the selected Server. This test may take a few minutes depending on your setup. Please be patient...";

} // namespace velmora::texts
