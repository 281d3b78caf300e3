// The encode framework of the engine: the encode job and its host, part
// plans, output layout, the output buffer and its sinks, the input blocks,
// progress and reports.
#pragma once

#include "encode/email_post_data.h"
#include "encode/encode_host.h"
#include "encode/encode_job.h"
#include "encode/engine_services.h"
#include "encode/input_blocks.h"
#include "encode/layout.h"
#include "encode/output_buffer.h"
#include "encode/part_names.h"
#include "encode/part_plan.h"
#include "encode/progress.h"
#include "encode/report_files.h"
#include "encode/report_format.h"
