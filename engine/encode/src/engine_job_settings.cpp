/*
 * Builds the job's settings as one value copied from the engine, turning many stored numbers into
 * flags where any nonzero value counts as true. Besides the encode and general settings it reads
 * the current buffer mode and repairing flag, so the result holds only for the moment of the call.
 */
#include "engine_encode_state.h"

#include "frame/engine.h"

namespace vme::encode {

JobSettings job_settings(Engine& e)
{
    const auto& enc = e.settings.encode;
    const auto& gen = e.settings.general;
    JobSettings s;
    s.extension = enc.extension;
    s.set_directory = enc.directory;
    s.headers = enc.headers != 0;
    s.header_type = enc.header_type;
    s.single_file = enc.single_file != 0;
    s.all_in_one = enc.all_one_file != 0;
    s.all_in_one_name = enc.all_one_name;
    s.line_checksum = enc.line_checksum != 0;
    s.file_checksum = enc.file_checksum != 0;
    s.name_first = enc.name_first != 0;
    s.bytes_per_file = enc.bytes_per_file;
    s.include_table = enc.include_table != 0;
    s.embl = enc.embl_file != 0;
    s.code_type = enc.code_type;
    s.file_type = enc.file_type;
    s.dir_option = enc.dir_option;
    s.custom_mode = enc.custom_mode != 0;
    s.mode_value = enc.mode_value;
    s.descriptive_name = enc.descriptive_name != 0;
    s.description = enc.description != 0;
    s.number_by_extension = enc.number_by_extension != 0;
    s.email_mode = enc.email_mode;
    s.spool_directory = enc.spool_directory;
    // Ends a nonempty path with a backslash so a file name can be appended: C:\SPOOL becomes
    // C:\SPOOL\. An empty path stays empty, as a lone backslash would mean the root directory.
    if (!s.spool_directory.empty() && s.spool_directory.back() != '\\')
        s.spool_directory += '\\';
    s.custom_line = gen.custom_line != 0;
    s.line_length = gen.line_length;
    s.user_table = gen.user_table;
    s.auto_overwrite = gen.auto_overwrite != 0;
    s.interact_level = gen.interact_level;
    s.dos_attributes = gen.dos_attributes != 0;
    s.icon_window = gen.icon_window != 0;
    // Only the low byte selects the mode: 0x0301 counts as swapping, 0x0102 does not.
    s.swapping = (gen.memory_mode & 0xFF) == 1;
    s.swap_window = gen.swap_window_bytes;
    s.data_buffer_mode = e.buffer.mode();
    s.repairing = e.job.flags.repairing;
    return s;
}

} // namespace vme::encode
