function expect_interruptible(name, outputs, varargin)
  % Starts a second interpreter on a call of the module NAME with the given arguments and
  % OUTPUTS results (a call meant to run for minutes), sends it Ctrl+C (SIGINT) once the call is
  % under way, and checks that the interpreter stops within seconds, by the interrupt (exit
  % status 1), not by finishing or a crash.
  folder = tempname();
  mkdir(folder);
  argfile = fullfile(folder, 'args');
  started = fullfile(folder, 'started');
  args = varargin;
  save('-binary', argfile, 'args');
  code = sprintf(['addpath(''%s''); load(''%s''); fclose(fopen(''%s'', ''w'')); ' ...
                  'out = cell(1, %d); [out{:}] = %s(args{:}); exit(3);'], ...
                 fileparts(which(name)), argfile, started, outputs, name);
  interpreter = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
  % exec: the pid is the interpreter's, not a shell's
  pid = system(sprintf('exec "%s" --no-gui --norc --quiet --no-history --no-window-system --eval "%s"', ...
                       interpreter, code), false, 'async');
  unwind_protect
    if !wait_until(@() exist(started, 'file') == 2, 30)
      error('%s: the second interpreter did not reach the call', name);
    end
    pause(0.5);   % well inside the call
    kill(pid, SIG().INT);
    [stopped, status] = wait_for_exit(pid, 10);
    if !stopped
      error('%s did not stop within 10 s of Ctrl+C', name);
    end
    pid = 0;
    if WIFSIGNALED(status)
      error('%s: the interpreter died of signal %d after Ctrl+C', name, WTERMSIG(status));
    end
    if WEXITSTATUS(status) == 3
      error('%s: the call ended before Ctrl+C; it must run longer', name);
    end
    if WEXITSTATUS(status) != 1
      error('%s: exit status %d after Ctrl+C, expected 1', name, WEXITSTATUS(status));
    end
  unwind_protect_cleanup
    if pid > 0
      kill(pid, SIG().KILL);
      waitpid(pid);
    end
    delete(fullfile(folder, '*'));
    rmdir(folder);
  end_unwind_protect
end

function reached = wait_until(condition, seconds)
  for k = 1:ceil(seconds / 0.05)
    if condition()
      reached = true;
      return;
    end
    pause(0.05);
  end
  reached = condition();
end

function [stopped, status] = wait_for_exit(pid, seconds)
  status = 0;
  for k = 1:ceil(seconds / 0.05)
    [done, status] = waitpid(pid, WNOHANG());
    stopped = done == pid;
    if stopped
      return;
    end
    pause(0.05);
  end
end
