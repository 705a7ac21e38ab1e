"""Answers HL7 messages with python-hl7's asyncio MLLP server, each with the ACK that
python-hl7 makes for it.

Usage: hl7_server.py [ACK_CODE]
Listens on a free port of 127.0.0.1 and prints the port; answers with ACK_CODE (default AA)
until it is stopped.
"""
import asyncio
import sys

import hl7.mllp


async def main(code):
    async def serve(reader, writer):
        try:
            while not writer.is_closing():
                message = await reader.readmessage()
                writer.writemessage(message.create_ack(code))
                await writer.drain()
        except asyncio.IncompleteReadError:
            pass
        finally:
            writer.close()

    server = await hl7.mllp.start_hl7_server(serve, host="127.0.0.1", port=0)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main(sys.argv[1] if len(sys.argv) > 1 else "AA"))
